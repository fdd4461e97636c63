// The self-check of the disassembler: a module assembled, disassembled and assembled again
// gives the same bytes, relocated words and external words, at the same addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dump/check.h"
#include "dump/disassembler.h"
#include "dump_run.h"
#include "isa/mnemonics.h"
#include "objfile/module.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"
#include "support/module_content.h"
#include "support/program_run.h"
#include "text/hex.h"

namespace kora::testing {
namespace {

// The module of a sound object file.
objfile::Module module_of(const std::string& mpo) {
  std::vector<objfile::Problem> problems;
  objfile::ObjectFile file = objfile::read_object_file(mpo, problems);
  EXPECT_TRUE(problems.empty()) << problems.front().message;
  return std::move(file.module);
}

// What an object file's module holds.
std::string content_of(const std::string& mpo) { return module_content(module_of(mpo)); }

struct RoundTrip {
  std::string disassembly;
  AssemblyRun again;
};

RoundTrip disassemble_and_assemble(const std::string& mpo) {
  const objfile::Module module = module_of(mpo);
  EXPECT_TRUE(dump::undeclared_references(module).empty());
  RoundTrip trip;
  {
    StringOutputStream out(trip.disassembly);
    dump::disassemble("t.mpo", module, out);
  }
  trip.again = assemble(trip.disassembly, {"-l"});
  return trip;
}

// An error-free source's object file disassembles to a source that assembles without a
// message to the same bytes, relocated and external words at the same addresses, the same
// references and definitions and the same relocatable size.
void expect_round_trip(const std::string& source) {
  const AssemblyRun first = assemble(source, {"-l"});
  ASSERT_EQ(first.out, "") << source;
  const std::string mpo = first.file("t.mpo");
  const RoundTrip trip = disassemble_and_assemble(mpo);
  EXPECT_EQ(trip.again.status, 0) << source << trip.disassembly;
  EXPECT_EQ(trip.again.out, "") << source << trip.disassembly;
  EXPECT_EQ(content_of(trip.again.file("t.mpo")), content_of(mpo)) << source << trip.disassembly;
}

std::size_t count_lines_with(const std::string& text, const std::string& operation) {
  std::size_t count = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 7 && line.compare(7, operation.size() + 1, operation + " ") == 0) ++count;
  }
  return count;
}

// Operand fields of every form, written by hand per format; T stands for a jump target.
const std::vector<std::string>& operand_forms(int format, const std::string& name) {
  static const std::vector<std::string> none = {""};
  static const std::vector<std::string> one_register = {"A", "B", "R7", "R255", "@R9"};
  static const std::vector<std::string> stack = {"A", "B", "R7", "ST"};
  static const std::vector<std::string> jump = {"T"};
  static const std::vector<std::string> extended = {
      "@>1234", "@>F004(B)", "*R5", "*R0", "@LAB", "@LAB(B)", "@EXT+2", "@EXT2-1(B)", "@$"};
  static const std::vector<std::string> two_operands = {
      "%>5A,A", "%>5A,B", "%>5A,R7", "R9,A", "R9,B", "R9,R7", "B,A",
      "A,B",    "A,R7",   "B,R7",    "A,A",  "B,B",  "%0,R2", "@R3,@R4"};
  static const std::vector<std::string> movd = {"%>1234,R5", "%>1234(B),R5", "R3,R5", "A,B",
                                                "%LAB,R5",   "%EXT+4(B),R9", "%$,R2"};
  static const std::vector<std::string> peripheral = {"A,P5", "B,P5", "%>0F,P5", "A,P255", "@B,P0"};
  static const std::vector<std::string> movp = {"A,P5", "B,P5", "%>0F,P5", "P5,A", "P5,B"};
  static const std::vector<std::string> trap = {"0", "7", "23"};
  switch (format) {
    case 1: return none;
    case 2: return name == "PUSH" || name == "POP" ? stack : one_register;
    case 3: return jump;
    case 4: return extended;
    case 5: return two_operands;
    case 6: return movd;
    case 7: return name == "MOVP" ? movp : peripheral;
    default: return trap;
  }
}

bool takes_target(const std::string& name) {
  return name == "DJNZ" || name == "BTJO" || name == "BTJZ" || name == "BTJOP" || name == "BTJZP";
}

// Every instruction in every operand form, with jump targets behind and ahead of it.
std::string every_form(std::size_t& instructions) {
  std::string body;
  int target = 0;
  for (const Mnemonic& mnemonic : mnemonic_entries()) {
    std::string name(mnemonic.name, 6);
    name.erase(name.find_last_not_of(' ') + 1);
    for (std::string operands : operand_forms(format_number(mnemonic.format), name)) {
      const std::string targets[] = {"$", "$-20", "$+40", "$+2"};
      const std::string& to = targets[target++ % 4];
      if (operands == "T") operands = to;
      if (takes_target(name)) operands += "," + to;
      body += "       " + name + " " + operands + "\n";
      ++instructions;
    }
  }
  return body;
}

TEST(RoundTrip, EveryInstructionInEveryFormAssemblesBackToItsBytes) {
  std::size_t instructions = 0;
  const std::string forms = every_form(instructions);
  const std::string source =
      "       IDT  'Forms'\n"
      "       REF  EXT,EXT2\n"
      "       DEF  LAB,ABS\n"
      "LAB    NOP\n" +
      forms +
      "       DATA LAB,EXT+>10\n"
      "       AORG >F000\n"
      "ABS    DATA LAB+1,EXT2\n" +
      forms + "       END\n";
  const AssemblyRun first = assemble(source, {"-l"});
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.out, "");  // no line with a diagnostic
  const std::string mpo = first.file("t.mpo");

  const RoundTrip trip = disassemble_and_assemble(mpo);
  EXPECT_EQ(trip.again.status, 0) << trip.disassembly;
  EXPECT_EQ(trip.again.out, "") << trip.disassembly;
  EXPECT_EQ(content_of(trip.again.file("t.mpo")), content_of(mpo));
  // Every instruction came back as one, and only the DATA words as data.
  EXPECT_EQ(count_lines_with(trip.disassembly, "BYTE"), 0u) << trip.disassembly;
  EXPECT_EQ(count_lines_with(trip.disassembly, "DATA"), 4u);
  EXPECT_EQ(count_lines_with(trip.disassembly, "NOP"), 3u);
  std::size_t lines = 0;
  std::istringstream in(trip.disassembly);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 7 && line[0] == ' ' && line[7] != ' ') ++lines;
  }
  // Instructions, the DATA lines, NOP, IDT, two REF, two DEF, RORG, AORG, END.
  EXPECT_EQ(lines, 2 * instructions + 4 + 1 + 8);
}

// Object files the assembler writes for these sources, and for every golden case.
TEST(RoundTrip, ModulesWithDefinitionsAndReservedSpace) {
  const char* sources[] = {
      // A definition inside an instruction and one at the end of the code: EQU.
      " DEF INSIDE,END1\n NOP\n MOV %1,A\nINSIDE EQU $-1\nEND1 RETS\n BSS 6\n END\n",
      // Reserved space after the last byte still counts in the relocatable size.
      " RORG >10\n BYTE 1\n BSS >20\n AORG >100\n BYTE 2\n END\n",
      // Relocatable words in an absolute section, and a label named like the base.
      " DEF $BASE\n REF X\n$BASE NOP\n AORG >200\n DATA $BASE,X,$BASE+3\n BR @$BASE\n END\n",
      // ... and the names the base could take next, taken as well.
      " DEF $BASE,$BASE0,$BASE1,$BASE2,$BASE3,$BASE4,$BASE5,$BASE6,$BASE7,$BASE8,$BASE9\n"
      " DEF $00000\n$BASE NOP\n$BASE0 NOP\n$BASE1 NOP\n$BASE2 NOP\n$BASE3 NOP\n"
      "$BASE4 NOP\n$BASE5 NOP\n$BASE6 NOP\n$BASE7 NOP\n$BASE8 NOP\n$BASE9 NOP\n$00000 NOP\n"
      " AORG >200\n DATA $BASE9+1\n END\n",
      // Data that decodes as nothing, an identifier with a quote, no IDT.
      " IDT 'it''s'\n BYTE >12,>01,>81,>90,>42,0,5\n END\n",
      " BYTE >72,>1F\n",
      "",
  };
  for (const char* source : sources) expect_round_trip(source);
}

// Origins the assembler takes in the source but would refuse or record differently when
// they follow each other directly: an absolute origin below the end of the code before it
// ("Overlaping code"), and relocatable code above the size the header records.
TEST(RoundTrip, OriginsThatOnlyADummySectionSeparates) {
  const char* sources[] = {
      " AORG >1000\n NOP\n MOV A,B\n DORG 0\n NOP\n AORG >0800\n NOP\n END\n",
      " RORG >2000\n NOP\n DORG 0\n AORG >0800\n NOP\n END\n",
      // The relocatable size is 0: the DORG hides the four bytes from the next origin.
      " RORG 0\n BYTE 1,2,3,4\n DORG 0\n AORG >800\n BYTE 5\n END\n",
      " RORG >100\n BYTE 1\n DORG 0\n RORG 0\n BYTE 2\n END\n",
      // ... and at the end of the source.
      " RORG >100\n BYTE 1,2\n DORG 0\n END\n",
      " BSS 8\n AORG >100\n BYTE 1\n RORG 2\n BYTE 3\n DORG 0\n END\n",
  };
  for (const char* source : sources) expect_round_trip(source);
}

// Programs of every kind of section and statement in random order: each one that assembles
// without a message must come back from its disassembly.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}

  std::string program() {
    std::string body;
    const int blocks = 1 + pick(6);
    for (int b = 0; b < blocks; ++b) {
      body += origin();
      const int statements = pick(25);
      for (int i = 0; i < statements; ++i) body += statement();
    }
    std::string head = pick(3) == 0 ? "" : " IDT 'G" + std::to_string(pick(1000)) + "'\n";
    for (int r = 0; r < references_; ++r) head += " REF X" + std::to_string(r) + "\n";
    for (int l = 0; l < labels_; ++l) {
      if (pick(2) == 0) head += (pick(4) == 0 ? " SDEF L" : " DEF L") + std::to_string(l) + "\n";
    }
    return head + body + (pick(2) == 0 ? " END\n" : "");
  }

 private:
  unsigned pick(unsigned n) {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) % n;
  }
  std::string hex(unsigned limit) {
    return ">" + hex_word(static_cast<std::uint16_t>(pick(limit)));
  }
  std::string label() { return labels_ == 0 ? "$" : "L" + std::to_string(pick(labels_)); }
  std::string external() {
    return references_ == 0
               ? ">12"
               : "X" + std::to_string(pick(references_)) + "+" + std::to_string(pick(9));
  }
  std::string word() {
    switch (pick(4)) {
      case 0: return label();
      case 1: return external();
      case 2: return "$+" + std::to_string(pick(5));
      default: return hex(0x10000);
    }
  }

  // A new section; an absolute one behind a dummy section now and then, which lets it start
  // below the code before it.
  std::string origin() {
    switch (pick(7)) {
      case 0: return " RORG\n";
      case 1:
      case 2: return " RORG " + hex(0x400) + "\n";
      case 3: return " DORG " + hex(0x80) + "\n NOP\n AORG " + hex(0x10000) + "\n";
      case 4: return " DORG 0\n AORG " + hex(0x10000) + "\n";
      case 5: return " AORG " + hex(0x10000) + "\n";
      default: return " DORG " + hex(0x10000) + "\n";
    }
  }

  std::string statement() {
    std::string label_field;
    if (pick(4) == 0) label_field = "L" + std::to_string(labels_++);
    static const char* const kFixed[] = {
        "NOP",     "MOV  %>12,R4", "MOV  R3,A", "MOV  B,A", "INC  A",     "PUSH ST",
        "CLR  R9", "MOVP A,P5",    "TRAP 7",    "RETS",     "BYTE 1,2,3", "TEXT 'AB'",
        "EVEN",    "EVEN 4",       "JMP  $+5",  "JNZ  $-3", "DJNZ R5,$",  "BTJO %1,A,$+9",
    };
    std::string operation;
    switch (pick(10)) {
      case 0: operation = "DATA " + word() + "," + word(); break;
      case 1: operation = "BR   @" + word(); break;
      case 2: operation = "CALL @" + word() + "(B)"; break;
      case 3: operation = "MOVD %" + word() + ",R5"; break;
      case 4: operation = "BSS  " + std::to_string(pick(5)); break;
      case 5: operation = "BES  " + std::to_string(pick(5)); break;
      case 6:
        if (!label_field.empty())
          return label_field + " EQU " + (pick(2) ? "$" : hex(0x10000)) + "\n";
        [[fallthrough]];
      default: operation = kFixed[pick(std::size(kFixed))]; break;
    }
    if (references_ < 3 && pick(8) == 0) ++references_;
    return label_field + " " + operation + "\n";
  }

  std::uint32_t state_;
  int labels_ = 0;
  int references_ = 0;
};

TEST(RoundTrip, GeneratedPrograms) {
  int clean = 0;
  const int seeds = 600;
  for (int seed = 0; seed < seeds; ++seed) {
    const std::string source = ProgramGenerator(static_cast<std::uint32_t>(seed)).program();
    const AssemblyRun first = assemble(source, {"-l"});
    if (first.status != 0 || !first.out.empty()) continue;  // not error-free
    ++clean;
    SCOPED_TRACE("seed " + std::to_string(seed));
    expect_round_trip(source);
    if (::testing::Test::HasFailure()) break;
  }
  // Most programs are error-free; the others overlap or jump out of range.
  EXPECT_GT(clean, seeds / 2);
}

// Bytes of every value in every neighbourhood: each decoded line must assemble back to
// exactly its own bytes, whatever the operands, and relocated words must stay words.
TEST(RoundTrip, RandomBytesAndWordsAssembleBackToThemselves) {
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  for (const char* origin : {" RORG >0100\n", " AORG >FF00\n"}) {
    std::string source = " REF EXT\n DEF LAB\nLAB NOP\n";
    source += origin;
    for (int i = 0; i < 3000; ++i) {
      const unsigned pick = next() % 64;
      if (pick == 0) {
        source += " DATA LAB+" + std::to_string(next() % 300) + "\n";
      } else if (pick == 1) {
        source += " DATA EXT+" + std::to_string(next() % 300) + "\n";
      } else {
        source += " BYTE " + std::to_string(next() % 256) + "\n";
      }
    }
    const AssemblyRun first = assemble(source, {"-l"});
    ASSERT_EQ(first.out, "");
    const std::string mpo = first.file("t.mpo");
    const RoundTrip trip = disassemble_and_assemble(mpo);
    EXPECT_EQ(trip.again.status, 0);
    EXPECT_EQ(trip.again.out.substr(0, 2000), "");
    EXPECT_EQ(content_of(trip.again.file("t.mpo")), content_of(mpo)) << origin;
  }
}

TEST(RoundTrip, EveryGoldenObjectFile) {
  // tests/dump/fixtures -> tests/golden: the golden cases and the bundled example.
  const std::filesystem::path cases =
      std::filesystem::path(KORA_FIXTURES_DIR).parent_path().parent_path() / "golden";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(cases)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("expected.", 0) != 0 || entry.path().extension() != ".mpo") continue;
    ++files;
    const std::string mpo = read_disk_file(entry.path());
    SCOPED_TRACE(entry.path().string());
    const DumpRun check = run_dump({{name, mpo}}, {"--check", name});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const DumpRun dump = run_dump({{name, mpo}}, {name});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out.substr(0, name.size() + 9), name + "\n\nModule ");
    const RoundTrip trip = disassemble_and_assemble(mpo);
    EXPECT_EQ(trip.again.out, "") << trip.disassembly;
    EXPECT_EQ(content_of(trip.again.file("t.mpo")), content_of(mpo)) << trip.disassembly;
  }
  EXPECT_GE(files, 2u);
}

}  // namespace
}  // namespace kora::testing
