// The machine description's opcode map, read at test time, against the decoder of the trace
// and the core's state counts, opcode by opcode.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine.h"
#include "sim/disassembly.h"

namespace kora::sim {
namespace {

struct MapRow {
  unsigned opcode = 0;
  std::string form;           // "JZ / JEQ t", "undef"
  std::size_t bytes = 0;      // "16 s r": 3
  std::set<unsigned> states;  // not taken and taken
};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) cells.push_back(trimmed(cell));
  if (!cells.empty() && cells.back().empty()) cells.pop_back();
  return cells;
}

// The rows between the map's two comment markers; empty when the file cannot be read.
std::vector<MapRow> read_opcode_map(const std::string& path) {
  std::ifstream in(path);
  std::vector<MapRow> rows;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<!-- opcode-map-begin -->") != std::string::npos) inside = true;
    if (line.find("<!-- opcode-map-end -->") != std::string::npos) break;
    if (!inside || line.rfind("| ", 0) != 0) continue;
    const std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 5 || cells[0] == "Op") continue;
    MapRow row;
    row.opcode = static_cast<unsigned>(std::stoul(cells[0], nullptr, 16));
    row.form = cells[1];
    std::istringstream bytes(cells[2]);
    for (std::string word; bytes >> word;) ++row.bytes;
    for (const std::string& count : {cells[3], cells[4]}) {
      if (!count.empty() && std::isdigit(static_cast<unsigned char>(count[0]))) {
        row.states.insert(static_cast<unsigned>(std::stoul(count)));
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// A form cell read: the mnemonics it names ("TSTA / CLRC" both, "(MOV B,A)" MOV) and the
// operands after the last of them ("JZ / JEQ t": "t").
struct Form {
  std::set<std::string> mnemonics;
  std::string operands;
};

Form form_of(std::string cell) {
  if (!cell.empty() && cell.front() == '(') cell = cell.substr(1, cell.size() - 2);
  Form form;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = cell.find(" / ", start);
    const std::string part = cell.substr(start, slash - start);
    const std::size_t space = part.find(' ');
    form.mnemonics.insert(part.substr(0, space));
    form.operands = space == std::string::npos ? "" : part.substr(space + 1);
    if (slash == std::string::npos) return form;
    start = slash + 3;
  }
}

// Operands reduced to their kinds, so that the map's "BTJO %i,Rd,t" and the decoder's
// "BTJO %>05,R6,>F00B" both read "%,R,t"; A, B, ST, (B) and TRAP numbers stay as written.
std::string operand_kinds(const std::string& operands, bool from_map) {
  static const std::vector<std::pair<std::regex, std::string>> map_kinds = {
      {std::regex("\\*Rn"), "*R"},
      {std::regex("@a"), "@"},
      {std::regex("%[iv]"), "%"},
      {std::regex("\\bR[sdn]\\b"), "R"},
      {std::regex("\\bPn\\b"), "P"}};
  static const std::vector<std::pair<std::regex, std::string>> decoded_kinds = {
      {std::regex("\\*R[0-9]+"), "*R"},   {std::regex("@>[0-9A-F]+"), "@"},
      {std::regex("%>[0-9A-F]+"), "%"},   {std::regex(">[0-9A-F]+"), "t"},
      {std::regex("\\bR[0-9]+\\b"), "R"}, {std::regex("\\bP[0-9]+\\b"), "P"}};
  std::string kinds = operands;
  for (const auto& [pattern, kind] : from_map ? map_kinds : decoded_kinds) {
    kinds = std::regex_replace(kinds, pattern, kind);
  }
  return kinds;
}

// Machine states to run each opcode from, so that every conditional jump is seen taken and
// not taken: registers and peripheral registers filled with patterns, ST clear and set.
struct Start {
  int registers;    // a byte for all, or -1 for R n = n
  int peripherals;  // likewise
  std::uint8_t st;
};

std::vector<Start> starts() {
  std::vector<Start> result;
  for (const int registers : {0x00, 0x01, 0xFF, -1}) {
    for (const int peripherals : {0x00, 0xFF, -1}) {
      for (const std::uint8_t st : {0x00, 0xF0}) result.push_back({registers, peripherals, st});
    }
  }
  return result;
}

bool transfers_control(const std::set<std::string>& mnemonics) {
  for (const char* name : {"BR", "CALL", "RETS", "RETI", "TRAP", "JMP"}) {
    if (mnemonics.count(name) != 0) return true;
  }
  return false;
}

TEST(OpcodeMapTest, DecoderAndStateCountsFollowTheMap) {
  const std::string path = KORA_MACHINE_DESCRIPTION;
  const std::vector<MapRow> rows = read_opcode_map(path);
  if (rows.empty()) GTEST_SKIP() << "the machine description is not beside this checkout";
  ASSERT_EQ(rows.size(), 256u);

  for (unsigned index = 0; index < rows.size(); ++index) {
    const MapRow& row = rows[index];
    SCOPED_TRACE("opcode " + std::to_string(row.opcode) + " " + row.form);
    ASSERT_EQ(row.opcode, index) << "the map lists every opcode once, in order";
    const auto opcode = static_cast<std::uint8_t>(row.opcode);
    const std::array<std::uint8_t, 4> bytes = {opcode, 0x05, 0x06, 0x07};
    const Disassembly disassembly = disassemble(bytes, 0xF000, nullptr);

    if (row.form == "undef") {
      EXPECT_EQ(disassembly.text, "BYTE " + std::string(">") + "0123456789ABCDEF"[row.opcode >> 4] +
                                      "0123456789ABCDEF"[row.opcode & 15]);
      testing::Machine machine;
      machine.load({bytes.begin(), bytes.end()});
      EXPECT_EQ(machine.core.execute(), Outcome::Undefined);
      EXPECT_EQ(machine.core.pc(), 0xF000);
      continue;
    }
    const Form form = form_of(row.form);
    const std::set<std::string>& mnemonics = form.mnemonics;
    const std::size_t space = disassembly.text.find(' ');
    EXPECT_EQ(mnemonics.count(disassembly.text.substr(0, space)), 1u) << disassembly.text;
    const std::size_t operands = disassembly.text.find_first_not_of(' ', space);
    EXPECT_EQ(operand_kinds(operands == std::string::npos ? "" : disassembly.text.substr(operands),
                            false),
              operand_kinds(form.operands, true))
        << disassembly.text;
    EXPECT_EQ(static_cast<std::size_t>(disassembly.length), row.bytes);

    std::set<unsigned> seen;
    for (const Start& start : starts()) {
      testing::Machine machine;
      machine.load({bytes.begin(), bytes.end()});
      for (unsigned n = 0; n < 256; ++n) {
        const auto number = static_cast<std::uint8_t>(n);
        machine.core.set_reg(
            number, static_cast<std::uint8_t>(start.registers < 0 ? n : unsigned(start.registers)));
        if (n != 0 && n != 16) {
          machine.latches.write(
              number,
              static_cast<std::uint8_t>(start.peripherals < 0 ? n : unsigned(start.peripherals)));
        }
      }
      machine.core.set_sp(0x40);
      machine.core.set_st(start.st);
      ASSERT_EQ(machine.core.execute(), Outcome::Ran);
      const auto states = static_cast<unsigned>(machine.core.states());
      seen.insert(states);
      // Falling through, the instruction's bytes are exactly the map's.
      if (states == *row.states.begin() && !transfers_control(mnemonics) &&
          machine.core.pc() != 0xF000 + row.bytes) {
        ADD_FAILURE() << "PC after it: " << machine.core.pc();
      }
    }
    EXPECT_EQ(seen, row.states);
  }
}

}  // namespace
}  // namespace kora::sim
