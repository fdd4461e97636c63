// The statement parser, the mnemonic table and the directive table: every instruction with
// its code and format, every directive with its listing, names that are no operation, the label
// field with its diagnostics, and the value each kind of statement gives its label.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "isa/mnemonics.h"
#include "output/listing.h"
#include "source/directives.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

struct Entry {
  const char* name;
  std::uint8_t code;
  std::uint8_t format;
};

// The whole instruction table in its stored order: grouped by first letter, the groups
// alphabetical.
const Entry kTable[] = {
    {"ADC", 0x19, 5},  {"ADD", 0x18, 5},   {"AND", 0x13, 5},  {"ANDP", 0x83, 7},  {"BR", 0x8C, 4},
    {"BTJO", 0x16, 5}, {"BTJOP", 0x86, 7}, {"BTJZ", 0x17, 5}, {"BTJZP", 0x87, 7}, {"CALL", 0x8E, 4},
    {"CLR", 0xB5, 2},  {"CLRC", 0xB0, 1},  {"CMP", 0x1D, 5},  {"CMPA", 0x8D, 4},  {"DAC", 0x1E, 5},
    {"DEC", 0xB2, 2},  {"DECD", 0xBB, 2},  {"DINT", 0x06, 1}, {"DJNZ", 0xBA, 2},  {"DSB", 0x1F, 5},
    {"EINT", 0x05, 1}, {"IDLE", 0x01, 1},  {"INC", 0xB3, 2},  {"INV", 0xB4, 2},   {"JC", 0xE3, 3},
    {"JEQ", 0xE2, 3},  {"JHS", 0xE3, 3},   {"JL", 0xE7, 3},   {"JMP", 0xE0, 3},   {"JN", 0xE1, 3},
    {"JNC", 0xE7, 3},  {"JNE", 0xE6, 3},   {"JNZ", 0xE6, 3},  {"JP", 0xE4, 3},    {"JPZ", 0xE5, 3},
    {"JZ", 0xE2, 3},   {"LDA", 0x8A, 4},   {"LDSP", 0x0D, 1}, {"MOV", 0x12, 5},   {"MOVD", 0x88, 6},
    {"MOVP", 0x82, 7}, {"MPY", 0x1C, 5},   {"NOP", 0x00, 1},  {"OR", 0x14, 5},    {"ORP", 0x84, 7},
    {"POP", 0xB9, 2},  {"PUSH", 0xB8, 2},  {"RETI", 0x0B, 1}, {"RETS", 0x0A, 1},  {"RL", 0xBE, 2},
    {"RLC", 0xBF, 2},  {"RR", 0xBC, 2},    {"RRC", 0xBD, 2},  {"SBB", 0x1B, 5},   {"SETC", 0x07, 1},
    {"STA", 0x8B, 4},  {"STSP", 0x09, 1},  {"SUB", 0x1A, 5},  {"SWAP", 0xB7, 2},  {"TRAP", 0xFF, 8},
    {"TSTA", 0xB0, 1}, {"TSTB", 0xC1, 1},  {"XCHB", 0xB6, 2}, {"XOR", 0x15, 5},   {"XORP", 0x85, 7},
};

// Every directive, with the way its line is listed.
struct DirectiveEntry {
  const char* name;
  ListedAs listed;
};

const DirectiveEntry kDirectives[] = {
    {"AORG", ListedAs::Address},
    {"DORG", ListedAs::Address},
    {"RORG", ListedAs::Address},
    {"BES", ListedAs::Address},
    {"BSS", ListedAs::Address},
    {"EVEN", ListedAs::Address},
    {"RTEXT", ListedAs::Code},
    {"TEXT", ListedAs::Code},
    {"BYTE", ListedAs::Code},
    {"DATA", ListedAs::Code},
    {"RBYTE", ListedAs::Code},
    {"RDATA", ListedAs::Code},
    {"EQU", ListedAs::Value},
    {"DEF", ListedAs::Text},
    {"SDEF", ListedAs::Text},
    {"REF", ListedAs::Text},
    {"IDT", ListedAs::Text},
    {"END", ListedAs::Text},
    {"COPY", ListedAs::Text},
    {"OPTION", ListedAs::Text},
    {"TITL", ListedAs::OnlyWithDiagnostics},
    {"LIST", ListedAs::OnlyWithDiagnostics},
    {"UNL", ListedAs::OnlyWithDiagnostics},
    {"PAGE", ListedAs::OnlyWithDiagnostics},
};

// A name as the parser hands it over: six characters, space padded.
std::string padded(const std::string& name) {
  std::string six = name;
  six.resize(6, ' ');
  return six;
}

const Directive* directive_named(const std::string& name) {
  return find_directive(pack_mnemonic(padded(name).c_str()));
}

// An instruction or a directive.
bool is_operation(const std::string& name) {
  return lookup_mnemonic(padded(name).c_str()) != nullptr || directive_named(name) != nullptr;
}

TEST(MnemonicTable, HoldsEveryInstructionInStoredOrder) {
  const auto entries = mnemonic_entries();
  ASSERT_EQ(entries.size(), std::size(kTable));
  ASSERT_EQ(entries.size(), 65u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(kTable[i].name);
    EXPECT_EQ(std::string(entries[i].name, 6), padded(kTable[i].name)) << "entry " << i;
    EXPECT_EQ(entries[i].code, kTable[i].code);
    EXPECT_EQ(format_number(entries[i].format), kTable[i].format);
  }
}

TEST(DirectiveTable, HoldsEveryDirectiveWithItsListing) {
  const auto entries = directive_entries();
  ASSERT_EQ(entries.size(), std::size(kDirectives));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(kDirectives[i].name);
    EXPECT_EQ(std::string(entries[i].name, 6), padded(kDirectives[i].name)) << "entry " << i;
    EXPECT_EQ(entries[i].listed, kDirectives[i].listed);
  }
}

// Driven by the tables themselves, so that a new entry is looked up too.
TEST(MnemonicTable, LookupGivesCodeAndFormatOfEveryEntry) {
  for (const Mnemonic& entry : mnemonic_entries()) {
    SCOPED_TRACE(entry.name);
    const Instruction* found = lookup_mnemonic(entry.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->format, entry.format);
    EXPECT_EQ(found->code, entry.code);
    EXPECT_EQ(find_directive(pack_mnemonic(entry.name)), nullptr) << "also a directive";
  }
}

TEST(DirectiveTable, LookupFindsEveryDirective) {
  for (const Directive& entry : directive_entries()) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(find_directive(pack_mnemonic(entry.name)), &entry);
    EXPECT_EQ(lookup_mnemonic(entry.name), nullptr) << "also an instruction";
  }
}

TEST(MnemonicTable, NamesOutsideTheTableAreInvalid) {
  const char* const names[] = {
      "MOVE",
      "MOVX",
      "MO",
      "M",
      "NOPX",
      "J",
      "JPZZ",
      "OPTIO",
      "ADDC",
      "XORPP",
      "TRAPS",
      "UNLESS",
      "ZZZ",
      "FOO",
      "GO",
      "HALT",
      "KEEP",
      "QUIT",
      "VAR",
      "WAIT",
      "YIELD",
      "Z",
      "mov",
      "nop",
      "eqU",
      "aDD",
      "xor",
      "1NOP",
      "9",
      "$NOP",
      "*",
      ";TEXT",
      "@MOV",
      "[ADD",
      "`XOR",
      "{MOV",
      "_NOP",
      "",
      " NOP",
      "AOR G",
      "\x80NOP",
      "\xC1"
      "DD",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(is_operation(name));
  }
}

TEST(MnemonicTable, NamesNextToEveryEntryAreInvalid) {
  // Every name of both tables with its last character changed, or with a character more,
  // names nothing unless it is another entry's name.
  std::vector<std::string> names;
  for (const Mnemonic& entry : mnemonic_entries()) names.emplace_back(entry.name, 6);
  for (const Directive& entry : directive_entries()) names.emplace_back(entry.name, 6);
  auto is_entry = [&names](const std::string& name) {
    for (const std::string& known : names) {
      if (known == padded(name)) return true;
    }
    return false;
  };
  for (const std::string& six : names) {
    const std::string name = six.substr(0, six.find(' '));
    std::vector<std::string> near = {name.substr(0, name.size() - 1) + "Q",
                                     name.substr(0, name.size() - 1) + "@"};
    if (name.size() < 6) near.push_back(name + "X");
    for (const std::string& other : near) {
      SCOPED_TRACE(other);
      EXPECT_EQ(is_operation(other), is_entry(other));
    }
  }
}

TEST(MnemonicTable, ComparesAllSixCharacters) {
  // A trailing character behind an otherwise matching name, and a name that matches an
  // entry only in its first characters, are no match.
  EXPECT_FALSE(is_operation("OPTIOM"));
  EXPECT_FALSE(is_operation("NOP  X"));
  ASSERT_NE(directive_named("OPTION"), nullptr);
  EXPECT_EQ(std::string(directive_named("OPTION")->name), "OPTION");
}

const std::string kForced(18, ' ');

struct LabelCase {
  const char* name;
  std::string source;
  std::string out;   // standard output with -l: forced lines and their messages
  std::string code;  // object code
};

// Without a listing file only lines with diagnostics reach standard output, without
// address and code bytes, so every case shows exactly what its line reported.
TEST(StatementFields, LabelAndOperationFields) {
  const LabelCase cases[] = {
      {"PlainLabel", "LAB    NOP\n", "", "00"},
      {"TabAfterLabel", "LAB\tNOP\n", "", "00"},
      {"TabInColumnOne", "\tNOP\n", "", "00"},
      {"LowerCaseEverything", "lab    nop\n       DATA Lab\n", "", "00 C:0000"},
      {"ColonAfterLabel", "LAB:   NOP\n       DATA LAB\n",
       kForced + "LAB:   NOP\n *********  Invalid symbol\n", "00 C:0000"},
      {"GarbageAfterLabel", "LAB:X  NOP\n", kForced + "LAB:X  NOP\n *********  Invalid symbol\n",
       "00"},
      {"DigitsBeforeName", "12AB   NOP\n       DATA AB\n",
       kForced + "12AB   NOP\n *********  Invalid symbol\n", "00 C:0000"},
      {"NoNameAtAll", ":      NOP\n", kForced + ":      NOP\n *********  Invalid symbol\n", "00"},
      {"RegisterLabel", "R5     NOP\n", kForced + "R5     NOP\n *********  Reserved symbol\n",
       "00"},
      {"PeripheralLabel", "P12    NOP\n", kForced + "P12    NOP\n *********  Reserved symbol\n",
       "00"},
      {"LabelA", "A      NOP\n", kForced + "A      NOP\n *********  Reserved symbol\n", "00"},
      {"LabelB", "B      NOP\n", kForced + "B      NOP\n *********  Reserved symbol\n", "00"},
      {"LabelST", "ST     NOP\n", kForced + "ST     NOP\n *********  Reserved symbol\n", "00"},
      {"LabelDollar", "$      NOP\n", kForced + "$      NOP\n *********  Reserved symbol\n", "00"},
      {"DollarNamesAreSymbols", "$$     NOP\n$1     NOP\n", "", "00 00"},
      {"LongLabel", "COUNTER1 NOP\n       DATA COUNTE\n",
       kForced + "COUNTER1 NOP\n *********  WARNING - Symbol truncated\n", "00 C:0000"},
      // The colon adds no second code, because one is already recorded.
      {"LongLabelWithColon", "COUNTER1: NOP\n",
       kForced + "COUNTER1: NOP\n *********  WARNING - Symbol truncated\n", "00"},
      {"LabelDeclaredByRef", "       REF  EXT\nEXT    NOP\n",
       kForced + "EXT    NOP\n *********  Invalid use of symbol\n", "00"},
      {"TrailingOperand", "X      EQU  1)\n",
       "      0001        X      EQU  1)\n *********  WARNING - Trailing operand(s)\n", ""},
      {"CommentBehindOperands", "       BYTE 1 2,3\n", "", "01"},
      {"RestOfNoOperandLineIgnored", "       NOP  A,B junk\n", "", "00"},
      {"UnknownOperation", "LAB    MOVE\n",
       "      0000        LAB    MOVE\n *********  Invalid opcode\n", ""},
      {"StarOutsideColumnOne", " *\n", kForced + " *\n *********  Invalid opcode\n", ""},
      {"SevenCharacterOperation", "       OPTIONS\n",
       kForced + "       OPTIONS\n *********  Invalid opcode\n", ""},
      {"SameLabelTwice", "L1     NOP\nL1     NOP\n",
       kForced + "L1     NOP\n *********  Multiply defined symbol\n", "00 00"},
      // Pass 1 ends with X = 5; the label line in pass 2 finds 0 expected.
      {"LabelLaterRedefinedByEqu", "X      NOP\nX      EQU  5\n",
       kForced + "X      NOP\n *********  Pass1/Pass2 conflict\n" +
           "      0005        X      EQU  5\n *********  Multiply defined symbol\n",
       "00"},
      {"EquThenLabel", "X      EQU  0\nX      NOP\n",
       kForced + "X      NOP\n *********  Multiply defined symbol\n", "00"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AssemblyRun run = assemble(c.source, {"-l"});
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(object_code(run.file("t.mpo")), c.code);
  }
}

TEST(StatementDiagnostics, SixCodesALineAreRecordedAndCounted) {
  // U1+U2+U3+U4 gives 7 7 11 7 11 7 11; EQU adds 11 for the forward value and the
  // parser the warning for the ")" behind it. Only the first six are printed and counted.
  const AssemblyRun run = assemble("X      EQU  U1+U2+U3+U4)\n       BYTE U1\n", {"-l"});
  const std::string undefined = " *********  Undefined symbol\n";
  const std::string invalid = " *********  Invalid expression\n";
  EXPECT_EQ(run.out, "      0000        X      EQU  U1+U2+U3+U4)\n" + undefined + undefined +
                         invalid + undefined + invalid + undefined + kForced + "       BYTE U1\n" +
                         undefined + invalid);
  EXPECT_NE(run.err.find("Assembly complete 8 Errors 0 Warnings\n"), std::string::npos) << run.err;
}

TEST(StatementDiagnostics, WarningsOfTheLineOfOptionW) {
  // The line's codes are printed after the statement, under the options it leaves.
  const AssemblyRun run = assemble("LONGLABEL OPTION W\nSECONDLABEL NOP\n", {"-l"});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Assembly complete 0 Errors 2 Warnings\n"), std::string::npos) << run.err;
  // OPTION W holds for its pass only: the next file prints its warnings again.
  const AssemblyRun two =
      run_kora({{"a.asm", "       OPTION W\nLONGLABEL NOP\n"}, {"b.asm", "LONGLABEL NOP\n"}},
               {"-l", "a", "b"});
  EXPECT_EQ(two.out, kForced + "LONGLABEL NOP\n *********  WARNING - Symbol truncated\n");
}

struct LabelValueCase {
  const char* name;
  std::string statement;  // the label line, after BYTE 1 has left the location at 0001
  std::string map_line;   // the label's entry in the cross-reference map
};

// "From the directive" labels take the value and the absolute attribute the directive
// leaves; all others take the location at the start of the line.
TEST(StatementFields, ValueALabelReceives) {
  const LabelValueCase cases[] = {
      {"Aorg", "LAB    AORG >100", "LAB        0100    0002   "},
      {"Rorg", "LAB    RORG >20", "LAB        0020'   0002   "},
      {"Dorg", "LAB    DORG >40", "LAB        0040'   0002   "},
      {"Bes", "LAB    BES  4", "LAB        0005'   0002   "},
      {"Bss", "LAB    BSS  4", "LAB        0001'   0002   "},
      {"Even", "LAB    EVEN", "LAB        0002'   0002   "},
      {"Rtext", "LAB    RTEXT 'ABC'", "LAB        0003'   0002   "},
      {"Text", "LAB    TEXT 'ABC'", "LAB        0001'   0002   "},
      {"Data", "LAB    DATA 5", "LAB        0001'   0002   "},
      {"EquAbsolute", "LAB    EQU  7", "LAB        0007    0002   "},
      {"EquLocation", "LAB    EQU  $+2", "LAB        0003'   0002   "},
      {"LabelOnly", "LAB", "LAB        0001'   0002   "},
      {"UnknownOperation", "LAB    MOVE", "LAB        0001'   0002   "},
      {"Instruction", "LAB    NOP", "LAB        0001'   0002   "},
      {"Idt", "LAB    IDT  'X'", "LAB        0001'   0002   "},
      {"End", "LAB    END", "LAB        0001'   0002   "},
  };
  for (const LabelValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AssemblyRun run = assemble("       BYTE 1\n" + c.statement + "\n", {"-x"});
    const std::string listing = run.file("t.lst");
    const std::size_t at = listing.find("\nLAB   ");
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_EQ(listing.substr(at + 1, listing.find('\n', at + 1) - at - 1), c.map_line);
  }
}

TEST(StatementFields, LabelsInTheAbsoluteSection) {
  const AssemblyRun run = assemble("       AORG >10\nLAB1\nLAB2   NOP\nLAB3   EQU  $\n", {"-x"});
  const std::string listing = run.file("t.lst");
  EXPECT_NE(listing.find("\nLAB1       0010    0002   \n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nLAB2       0010    0003   \n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nLAB3       0011    0004   \n"), std::string::npos) << listing;
}

TEST(StatementFields, LinesAfterMainSourceEndAreNotRead) {
  const AssemblyRun run = assemble("       BYTE 1\n       END\n       MOVE\n       BYTE 2\n");
  EXPECT_EQ(object_code(run.file("t.mpo")), "01");
  EXPECT_EQ(run.status, 0);
  const std::string listing = run.file("t.lst");
  EXPECT_EQ(listing.substr(listing.find("\n\n") + 2),
            " 0000 01                 BYTE 1\n"
            "                         END\n"
            "\n"
            "Assembly complete 0 Errors 0 Warnings\n");
}

}  // namespace
}  // namespace kora::testing
