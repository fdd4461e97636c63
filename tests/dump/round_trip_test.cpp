// The self-check of the disassembler: a module assembled, disassembled and assembled again
// gives the same bytes, relocated words and external words, at the same addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dump/check.h"
#include "dump/disassembler.h"
#include "dump_run.h"
#include "isa/mnemonics.h"
#include "objfile/module.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

// Each data run of the file under its load address ("A0000:" or "9F000:"), the bytes as
// object_code shows them, external words by name: "E[PRINT]:0002".
std::string resolved_image(const std::string& mpo) {
  const objfile::ObjectFile file = objfile::read_object_file(mpo);
  const objfile::Module module = objfile::interpret(file);
  std::string image;
  std::string load = "A0000";
  bool data_since_load = false;
  for (const objfile::Field& field : file.fields) {
    if (field.tag == '9' || field.tag == 'A') {
      load = std::string(1, field.tag) + field.body;
      data_since_load = false;
      continue;
    }
    if (field.tag != 'B' && field.tag != 'C' && field.tag != 'E' && field.tag != '*') continue;
    if (!data_since_load) image += "\n" + load + ":";
    data_since_load = true;
    if (field.tag == 'B') {
      image += " " + field.body.substr(0, 2) + " " + field.body.substr(2, 2);
    } else if (field.tag == '*') {
      image += " " + field.body;
    } else if (field.tag == 'C') {
      image += " C:" + field.body;
    } else {
      const std::size_t ref = objfile::hex_word(field.body);
      const std::string name = ref < module.references.size() ? module.references[ref] : "?";
      image += " E[" + name + "]:" + field.body.substr(4);
    }
  }
  return image;
}

// Header, references and definitions, whatever order the fields come in.
std::string resolved_symbols(const std::string& mpo) {
  const objfile::Module module = objfile::interpret(objfile::read_object_file(mpo));
  std::set<std::string> symbols;
  for (const std::string& name : module.references) symbols.insert("REF " + name);
  for (const objfile::Definition& d : module.definitions) {
    std::ostringstream text;
    text << (d.secondary ? "SDEF " : "DEF ") << d.name << " " << std::hex << d.value
         << (d.absolute ? " abs" : " rel");
    symbols.insert(text.str());
  }
  std::string text = module.identifier + " size " + std::to_string(module.relocatable_size);
  for (const std::string& symbol : symbols) text += "\n" + symbol;
  return text;
}

struct RoundTrip {
  std::string disassembly;
  AssemblyRun again;
};

RoundTrip disassemble_and_assemble(const std::string& mpo) {
  const objfile::ObjectFile file = objfile::read_object_file(mpo);
  EXPECT_TRUE(dump::object_file_problems(file).empty());
  RoundTrip trip;
  trip.disassembly = dump::disassemble("t.mpo", objfile::interpret(file));
  trip.again = assemble(trip.disassembly, {"-l"});
  return trip;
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
  EXPECT_EQ(resolved_image(trip.again.file("t.mpo")), resolved_image(mpo));
  EXPECT_EQ(resolved_symbols(trip.again.file("t.mpo")), resolved_symbols(mpo));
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
      // Data that decodes as nothing, an identifier with a quote, no IDT.
      " IDT 'it''s'\n BYTE >12,>01,>81,>90,>42,0,5\n END\n",
      " BYTE >72,>1F\n",
      "",
  };
  for (const char* source : sources) {
    const AssemblyRun first = assemble(source, {"-l"});
    ASSERT_EQ(first.out, "") << source;
    const std::string mpo = first.file("t.mpo");
    const RoundTrip trip = disassemble_and_assemble(mpo);
    EXPECT_EQ(trip.again.out, "") << trip.disassembly;
    EXPECT_EQ(resolved_image(trip.again.file("t.mpo")), resolved_image(mpo)) << trip.disassembly;
    EXPECT_EQ(resolved_symbols(trip.again.file("t.mpo")), resolved_symbols(mpo))
        << trip.disassembly;
  }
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
    EXPECT_EQ(resolved_image(trip.again.file("t.mpo")), resolved_image(mpo)) << origin;
  }
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
    const std::string mpo = read_text(entry.path());
    SCOPED_TRACE(entry.path().string());
    const DumpRun check = run_dump({{name, mpo}}, {"--check", name});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const DumpRun dump = run_dump({{name, mpo}}, {name});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out.substr(0, name.size() + 9), name + "\n\nModule ");
    const RoundTrip trip = disassemble_and_assemble(mpo);
    EXPECT_EQ(trip.again.out, "") << trip.disassembly;
    EXPECT_EQ(resolved_image(trip.again.file("t.mpo")), resolved_image(mpo)) << trip.disassembly;
    EXPECT_EQ(resolved_symbols(trip.again.file("t.mpo")), resolved_symbols(mpo))
        << trip.disassembly;
  }
  EXPECT_GE(files, 2u);
}

}  // namespace
}  // namespace kora::testing
