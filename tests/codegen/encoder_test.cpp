// The instruction encoder through whole assemblies: every opcode of the eight formats
// from source text to object bytes, the failed operands with their fixed fallback
// encodings and diagnostics, and the statement lengths that stay equal in both passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

using Messages = std::vector<std::string>;
const char* const kTruncated = "WARNING - Value truncated";
const char* const kTrailing = "WARNING - Trailing operand(s)";
const char* const kUndefined = "Undefined symbol";
const char* const kInvalid = "Invalid expression";
const char* const kMissing = "Missing operand";
const char* const kOperands = "Invalid operand(s)";
const char* const kRegister = "Invalid register value";
const char* const kSyntax = "Syntax error";
const char* const kDisplacement = "Displacement too big";
const char* const kConflict = "Pass1/Pass2 conflict";

// Assembles one instruction at the absolute address 0100 and checks that it gives exactly
// these bytes, a sound object file and no diagnostic at all.
void expect_bytes(const std::string& mnemonic, const std::string& operands,
                  const std::string& bytes) {
  const std::string statement = " " + mnemonic + " " + operands;
  SCOPED_TRACE(statement);
  const AssemblyRun run = assemble(" AORG >100\n" + statement + "\n");
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(object_code(object), bytes);
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(messages(run.file("t.lst")), Messages{});
  EXPECT_EQ(run.status, 0);
}

struct Code {
  const char* mnemonic;
  const char* operands;
  const char* bytes;
};

TEST(EncoderFormatTest, NoOperand) {
  const Code cases[] = {
      {"CLRC", "", "B0"}, {"DINT", "", "06"}, {"EINT", "", "05"}, {"IDLE", "", "01"},
      {"LDSP", "", "0D"}, {"NOP", "", "00"},  {"RETI", "", "0B"}, {"RETS", "", "0A"},
      {"SETC", "", "07"}, {"STSP", "", "09"}, {"TSTA", "", "B0"}, {"TSTB", "", "C1"},
  };
  for (const Code& c : cases) expect_bytes(c.mnemonic, c.operands, c.bytes);
}

// One row per mnemonic: the operand A, B and R9; DJNZ also takes the target $ (the
// address of its own first byte), so its displacement is minus its length.
struct SingleRegisterRow {
  const char* mnemonic;
  const char* a;
  const char* b;
  const char* r9;
};

TEST(EncoderFormatTest, SingleRegister) {
  const SingleRegisterRow rows[] = {
      {"CLR", "B5", "C5", "D5 09"},  {"DEC", "B2", "C2", "D2 09"},
      {"DECD", "BB", "CB", "DB 09"}, {"DJNZ", "BA FE", "CA FE", "DA 09 FD"},
      {"INC", "B3", "C3", "D3 09"},  {"INV", "B4", "C4", "D4 09"},
      {"POP", "B9", "C9", "D9 09"},  {"PUSH", "B8", "C8", "D8 09"},
      {"RL", "BE", "CE", "DE 09"},   {"RLC", "BF", "CF", "DF 09"},
      {"RR", "BC", "CC", "DC 09"},   {"RRC", "BD", "CD", "DD 09"},
      {"SWAP", "B7", "C7", "D7 09"}, {"XCHB", "B6", "C6", "D6 09"},
  };
  for (const SingleRegisterRow& row : rows) {
    const std::string target = std::string(row.mnemonic) == "DJNZ" ? ",$" : "";
    expect_bytes(row.mnemonic, "A" + target, row.a);
    expect_bytes(row.mnemonic, "B" + target, row.b);
    expect_bytes(row.mnemonic, "R9" + target, row.r9);
  }
  expect_bytes("PUSH", "ST", "0E");
  expect_bytes("POP", "ST", "08");
}

TEST(EncoderFormatTest, Jump) {
  // From 0100 the next instruction is at 0102, so $+12 is 10 bytes ahead and $-20 is
  // 22 bytes back.
  const Code cases[] = {
      {"JC", "$+12", "E3 0A"},  {"JEQ", "$+12", "E2 0A"}, {"JHS", "$+12", "E3 0A"},
      {"JL", "$+12", "E7 0A"},  {"JMP", "$+12", "E0 0A"}, {"JN", "$+12", "E1 0A"},
      {"JNC", "$+12", "E7 0A"}, {"JNE", "$+12", "E6 0A"}, {"JNZ", "$+12", "E6 0A"},
      {"JP", "$+12", "E4 0A"},  {"JPZ", "$+12", "E5 0A"}, {"JZ", "$+12", "E2 0A"},
      {"JMP", "$-20", "E0 EA"}, {"JMP", ">102", "E0 00"},
  };
  for (const Code& c : cases) expect_bytes(c.mnemonic, c.operands, c.bytes);
}

struct ExtendedRow {
  const char* mnemonic;
  const char* direct;    // @>1234
  const char* indexed;   // @>1234(B)
  const char* indirect;  // *R5
};

TEST(EncoderFormatTest, Extended) {
  const ExtendedRow rows[] = {
      {"BR", "8C 12 34", "AC 12 34", "9C 05"},   {"CALL", "8E 12 34", "AE 12 34", "9E 05"},
      {"CMPA", "8D 12 34", "AD 12 34", "9D 05"}, {"LDA", "8A 12 34", "AA 12 34", "9A 05"},
      {"STA", "8B 12 34", "AB 12 34", "9B 05"},
  };
  for (const ExtendedRow& row : rows) {
    expect_bytes(row.mnemonic, "@>1234", row.direct);
    expect_bytes(row.mnemonic, "@>1234(B)", row.indexed);
    expect_bytes(row.mnemonic, "*R5", row.indirect);
  }
}

// The ten operand columns of format 5, with i = >3C, s = R5 and d = R7.
const char* const kTwoOperandColumns[10] = {"%>3C,A", "%>3C,B", "%>3C,R7", "R5,A", "R5,B",
                                            "R5,R7",  "B,A",    "A,B",     "A,R7", "B,R7"};

struct TwoOperandRow {
  const char* mnemonic;
  const char* bytes[10];  // by column; BTJO and BTJZ jump to $ behind the operands
};

TEST(EncoderFormatTest, TwoOperand) {
  const TwoOperandRow rows[] = {
      {"ADC",
       {"29 3C", "59 3C", "79 3C 07", "19 05", "39 05", "49 05 07", "69", "39 00", "49 00 07",
        "49 01 07"}},
      {"ADD",
       {"28 3C", "58 3C", "78 3C 07", "18 05", "38 05", "48 05 07", "68", "38 00", "48 00 07",
        "48 01 07"}},
      {"AND",
       {"23 3C", "53 3C", "73 3C 07", "13 05", "33 05", "43 05 07", "63", "33 00", "43 00 07",
        "43 01 07"}},
      {"BTJO",
       {"26 3C FD", "56 3C FD", "76 3C 07 FC", "16 05 FD", "36 05 FD", "46 05 07 FC", "66 FE",
        "36 00 FD", "46 00 07 FC", "46 01 07 FC"}},
      {"BTJZ",
       {"27 3C FD", "57 3C FD", "77 3C 07 FC", "17 05 FD", "37 05 FD", "47 05 07 FC", "67 FE",
        "37 00 FD", "47 00 07 FC", "47 01 07 FC"}},
      {"CMP",
       {"2D 3C", "5D 3C", "7D 3C 07", "1D 05", "3D 05", "4D 05 07", "6D", "3D 00", "4D 00 07",
        "4D 01 07"}},
      {"DAC",
       {"2E 3C", "5E 3C", "7E 3C 07", "1E 05", "3E 05", "4E 05 07", "6E", "3E 00", "4E 00 07",
        "4E 01 07"}},
      {"DSB",
       {"2F 3C", "5F 3C", "7F 3C 07", "1F 05", "3F 05", "4F 05 07", "6F", "3F 00", "4F 00 07",
        "4F 01 07"}},
      {"MOV",
       {"22 3C", "52 3C", "72 3C 07", "12 05", "32 05", "42 05 07", "62", "C0", "D0 07", "D1 07"}},
      {"MPY",
       {"2C 3C", "5C 3C", "7C 3C 07", "1C 05", "3C 05", "4C 05 07", "6C", "3C 00", "4C 00 07",
        "4C 01 07"}},
      {"OR",
       {"24 3C", "54 3C", "74 3C 07", "14 05", "34 05", "44 05 07", "64", "34 00", "44 00 07",
        "44 01 07"}},
      {"SBB",
       {"2B 3C", "5B 3C", "7B 3C 07", "1B 05", "3B 05", "4B 05 07", "6B", "3B 00", "4B 00 07",
        "4B 01 07"}},
      {"SUB",
       {"2A 3C", "5A 3C", "7A 3C 07", "1A 05", "3A 05", "4A 05 07", "6A", "3A 00", "4A 00 07",
        "4A 01 07"}},
      {"XOR",
       {"25 3C", "55 3C", "75 3C 07", "15 05", "35 05", "45 05 07", "65", "35 00", "45 00 07",
        "45 01 07"}},
  };
  for (const TwoOperandRow& row : rows) {
    const std::string mnemonic = row.mnemonic;
    const std::string target = mnemonic == "BTJO" || mnemonic == "BTJZ" ? ",$" : "";
    for (int column = 0; column < 10; ++column) {
      expect_bytes(mnemonic, kTwoOperandColumns[column] + target, row.bytes[column]);
    }
  }
}

TEST(EncoderFormatTest, Movd) {
  const Code cases[] = {
      {"MOVD", "%>1234,R5", "88 12 34 05"},
      {"MOVD", "%>1234(B),R5", "A8 12 34 05"},
      {"MOVD", "%>1234(R1),R5", "A8 12 34 05"},
      {"MOVD", "R3,R5", "98 03 05"},
      {"MOVD", "@R3,R5", "98 03 05"},
      {"MOVD", "A,B", "98 00 01"},
      // The destination may be a peripheral number; its low 8 bits are the byte.
      {"MOVD", "R3,P5", "98 03 05"},
  };
  for (const Code& c : cases) expect_bytes(c.mnemonic, c.operands, c.bytes);
}

// The columns of format 7 with p = P12 and i = >3C; null where the mnemonic has no such
// form. BTJOP and BTJZP jump to $ behind the operands.
struct PeripheralRow {
  const char* mnemonic;
  const char* a_p;
  const char* b_p;
  const char* immediate_p;
  const char* p_a;
  const char* p_b;
};

TEST(EncoderFormatTest, Peripheral) {
  const PeripheralRow rows[] = {
      {"ANDP", "83 0C", "93 0C", "A3 3C 0C", nullptr, nullptr},
      {"BTJOP", "86 0C FD", "96 0C FD", "A6 3C 0C FC", nullptr, nullptr},
      {"BTJZP", "87 0C FD", "97 0C FD", "A7 3C 0C FC", nullptr, nullptr},
      {"MOVP", "82 0C", "92 0C", "A2 3C 0C", "80 0C", "91 0C"},
      {"ORP", "84 0C", "94 0C", "A4 3C 0C", nullptr, nullptr},
      {"XORP", "85 0C", "95 0C", "A5 3C 0C", nullptr, nullptr},
  };
  for (const PeripheralRow& row : rows) {
    const std::string mnemonic = row.mnemonic;
    const std::string target = mnemonic == "BTJOP" || mnemonic == "BTJZP" ? ",$" : "";
    expect_bytes(mnemonic, "A,P12" + target, row.a_p);
    expect_bytes(mnemonic, "B,P12" + target, row.b_p);
    expect_bytes(mnemonic, "%>3C,P12" + target, row.immediate_p);
    if (row.p_a != nullptr) expect_bytes(mnemonic, "P12,A", row.p_a);
    if (row.p_b != nullptr) expect_bytes(mnemonic, "P12,B", row.p_b);
  }
  // Only the mnemonics other than MOVP skip an @ before a register source.
  expect_bytes("ANDP", "@A,P1", "83 01");
  expect_bytes("ORP", "@B,P1", "94 01");
}

TEST(EncoderFormatTest, Trap) {
  const Code cases[] = {
      {"TRAP", "0", "FF"},  {"TRAP", "1", "FE"},   {"TRAP", "9", "F6"},
      {"TRAP", "15", "F0"}, {"TRAP", "16", "EF"},  {"TRAP", "22", "E9"},
      {"TRAP", "23", "E8"}, {"TRAP", ">0A", "F5"}, {"TRAP", "R5", "FA"},
  };
  for (const Code& c : cases) expect_bytes(c.mnemonic, c.operands, c.bytes);
}

// A register operand is sorted by its value alone: R0 and R1 are A and B, and R5, 5, >5,
// @R5 (where a register form is due) and a symbol equated to R5 are the same operand.
TEST(EncoderFormatTest, RegistersByValue) {
  const Code cases[] = {
      {"INC", "R0", "B3"},
      {"INC", "R1", "C3"},
      {"INC", "R2", "D3 02"},
      {"INC", "@R2", "D3 02"},
      {"INC", "5", "D3 05"},
      {"INC", ">5", "D3 05"},
      {"INC", "R255", "D3 FF"},
      {"MOV", "R0,R1", "C0"},
      {"MOV", "A,A", "12 00"},
      {"MOV", "B,B", "32 01"},
      {"MOV", "R1,R0", "62"},
      {"ADD", "A,B", "38 00"},
      {"ADD", "B,A", "68"},
      {"MOV", "B,R5", "D1 05"},
      {"MOV", "R3,R5", "42 03 05"},
      {"MOV", "@R3,@R5", "42 03 05"},
      {"MOV", "%>1F,R4", "72 1F 04"},
      {"MOV", "%'A',A", "22 41"},
      {"MOV", "%R5,A", "22 05"},
      {"BR", "*@R5", "9C 05"},
      {"BR", "*A", "9C 00"},
      {"MOVP", "P0,A", "80 00"},
      {"MOVP", "P255,B", "91 FF"},
      {"MOVP", "A,256", "82 00"},
  };
  for (const Code& c : cases) expect_bytes(c.mnemonic, c.operands, c.bytes);

  const AssemblyRun run = assemble(" AORG >100\nCNT EQU R5\n INC CNT\n MOV CNT,R7\n");
  EXPECT_EQ(object_code(run.file("t.mpo")), "D3 05 42 05 07");
  EXPECT_EQ(messages(run.file("t.lst")), Messages{});
}

struct EdgeCase {
  const char* name;
  const char* source;
  const char* code;  // object_code() of the object file
  Messages messages;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class EncoderEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EncoderEdgeTest, CodeAndDiagnostics) {
  const EdgeCase& c = GetParam();
  const AssemblyRun run = assemble(c.source);
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(object_code(object), c.code);
  EXPECT_EQ(messages(run.file("t.lst")), c.messages);
}

const EdgeCase kFailedOperandCases[] = {
    // A peripheral where only a register may stand fails, and the failed operand passes
    // every class test: the first test of the format decides.
    {"IncPeripheral", " INC P5\n", "B3", {kOperands}},
    {"MovPeripheralToA", " MOV P5,A\n", "62", {kOperands}},
    {"AddPeripheralToA", " ADD P5,A\n", "68", {kOperands}},
    {"MovPeripheralToB", " MOV P5,B\n", "C0", {kOperands}},
    {"AddPeripheralToB", " ADD P5,B\n", "38 00", {kOperands}},
    {"MovPeripheralToRegister", " MOV P5,R7\n", "D0 07", {kOperands}},
    {"AddPeripheralToRegister", " ADD P5,R7\n", "48 00 07", {kOperands}},
    {"MovToPeripheral", " MOV R5,P5\n", "12 05", {kOperands}},
    {"MovImmediateToPeripheral", " MOV %1,P5\n", "22 01", {kOperands}},
    {"MovToRegisterBeyond511", " MOV R5,600\n", "12 05", {kRegister}},
    {"MovdPeripheralSource", " MOVD P5,R7\n", "98 00 07", {kOperands}},
    {"MovdUndefinedDestination", " MOVD R3,NOSUCH\n", "98 03 00", {kUndefined, kRegister}},
    {"BranchWithoutPrefix", " BR R5\n", "9C 00", {kOperands}},
    {"BranchImmediate", " BR %5\n", "9C 00", {kOperands}},
    {"BranchWithoutOperand", " BR\n", "9C 00", {kOperands}},
    {"BranchThroughPeripheral", " BR *P5\n", "9C 00", {kOperands}},
    {"BranchThroughRegisterBeyond511", " CALL *512\n", "9E 00", {kRegister}},
    {"IncRelocatableLabel", "LAB INC LAB\n", "B3", {kRegister}},
    {"IncUndefined", " INC NOSUCH\n", "B3", {kUndefined, kRegister}},
    // Format 7: the combinations the table does not hold.
    {"MovpRegisterToPeripheral", " MOVP R5,P6\n", "82 06", {kOperands}},
    {"AndpPeripheralSource", " ANDP P1,P2\n", "83 02", {kOperands}},
    {"AndpImmediateToA", " ANDP %1,A\n", "83 00", {kOperands}},
    {"MovpAToB", " MOVP A,B\n", "82 01", {kOperands}},
    {"MovpAtBeforeSource", " MOVP @A,P1\n", "82 01", {kSyntax}},
    {"MovpPeripheralToUndefined", " MOVP P5,NOSUCH\n", "80 05", {kUndefined, kRegister}},
    {"MovpUndefinedToA", " MOVP NOSUCH,A\n", "80 00", {kUndefined, kRegister}},
    {"MovpUndefinedToB", " MOVP NOSUCH,B\n", "91 00", {kUndefined, kRegister}},
    {"AndpAToUndefined", " ANDP A,NOSUCH\n", "83 00", {kUndefined, kRegister}},
    {"AndpRegisterToPeripheral", " ORP R5,P1\n", "84 01", {kOperands}},
    // Immediates: a value above 255 is cut to its low byte; a value that is not absolute
    // is an error and still gives its low byte.
    {"ImmediateMinusOne", " AORG >100\n MOV %-1,A\n", "22 FF", {kTruncated}},
    {"ImmediateAbove255", " AORG >100\n MOV %>1FF,A\n", "22 FF", {kTruncated}},
    {"ImmediateRelocatable", " BSS >12\nLAB MOV %LAB,A\n", "22 12", {kInvalid}},
    {"ImmediateExternal", " REF EXT\n MOV %EXT+3,A\n", "22 03", {kInvalid}},
    {"ImmediateUndefined", " MOV %NOSUCH,R7\n", "72 00 07", {kUndefined, kInvalid}},
    // The operand field.
    {"MovOneOperand", " AORG >100\n MOV R5\n", "12 05", {kMissing, kMissing}},
    {"MovBlankBeforeSecond", " AORG >100\n MOV R5 R6\n", "12 05", {kMissing, kMissing}},
    {"MovTextBeforeComma", " AORG >100\n MOV R5.X,R6\n", "42 05 06", {kSyntax}},
    {"MovImmediateDestination", " AORG >100\n MOV A,%5\n", "12 00", {kSyntax}},
    {"IncSecondOperand", " AORG >100\n INC R5,R6\n", "D3 05", {kTrailing}},
    {"NopWithText", " AORG >100\n NOP R5,R6 and more\n", "00", {}},
    // PUSH ST and POP ST need ST alone, in either case; anything else reads ST as a name.
    {"PushStLowerCase", " PUSH st\n", "0E", {}},
    {"PopStMixedCase", " POP sT\n", "08", {}},
    {"PushStTabComment", " PUSH ST\tsave the status\n", "0E", {}},
    {"PushStSpaceComment", " PUSH ST save the status\n", "0E", {}},
    {"PushStx", " PUSH STX\n", "B8", {kUndefined, kRegister}},
    {"PushStComma", " PUSH ST,A\n", "B8", {kUndefined, kRegister, kTrailing}},
    {"IncSt", " INC ST\n", "B3", {kUndefined, kRegister}},
    // TRAP numbers above 23, taken unsigned.
    {"TrapTwentyFour", " TRAP 24\n", "FF", {kInvalid}},
    {"TrapMinusOne", " TRAP -1\n", "FF", {kInvalid}},
    {"TrapUndefined", " TRAP NOSUCH\n", "FF", {kUndefined}},
};

INSTANTIATE_TEST_SUITE_P(FailedOperands, EncoderEdgeTest, ::testing::ValuesIn(kFailedOperandCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EdgeCase kForwardCases[] = {
    // A register defined further down fails in both passes and keeps the fallback form; a
    // peripheral number may be a forward reference.
    {"ForwardRegister", " AORG >100\n INC CNT\nCNT EQU R5\n", "B3", {kRegister}},
    {"ForwardRegisterSource", " AORG >100\n MOV CNT,R7\nCNT EQU R5\n", "D0 07", {kRegister}},
    {"ForwardPeripheral", " AORG >100\n MOVP A,PORT\nPORT EQU P5\n", "82 05", {}},
    {"ForwardPeripheralSource", " AORG >100\n MOVP PORT,B\nPORT EQU P5\n", "91 05", {}},
    {"ForwardPeripheralDestinationMovd", " MOVD R3,PORT\nPORT EQU P5\n", "98 03 05", {}},
    // Targets, addresses and immediates may be forward references.
    {"ForwardTargetAndAddress",
     " AORG >100\n JMP LATER\n BR @LATER\nLATER NOP\n",
     "E0 03 8C 01 05 00",
     {}},
    {"ForwardImmediate", " AORG >100\n MOV %SIZE,A\nSIZE EQU 5\n", "22 05", {}},
    {"ForwardIndexedImmediate", " MOVD %TAB(B),R5\nTAB EQU >1234\n", "A8 12 34 05", {}},
};

INSTANTIATE_TEST_SUITE_P(ForwardReferences, EncoderEdgeTest, ::testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EdgeCase kAddressCases[] = {
    // Addresses and 16-bit immediates are relocated like DATA words.
    {"MovdRelocatable", " BSS >12\nLAB MOVD %LAB,R5\n", "88 C:0012 05", {}},
    {"MovdExternalIndexed", " REF EXT\n MOVD %EXT+4(B),R5\n", "A8 E0000:0004 05", {}},
    {"MovdIndexedByTwo", " MOVD %>1234(2),R5\n", "A8 12 34 05", {kInvalid}},
    {"BranchRelocatable", " BSS >12\nLAB BR @LAB\n", "8C C:0012", {}},
    {"CallExternal", " REF EXT\n CALL @EXT+4\n", "8E E0000:0004", {}},
    // A word names its own external (EXTA is REF number 0), whatever a later operand names.
    {"MovdExternalThenExternalRegister",
     " REF EXTA,EXTB\n MOVD %EXTA,EXTB\n",
     "88 E0000:0000 00",
     {kRegister}},
    {"BranchExternalIndexedByExternal",
     " REF EXTA,EXTB\n BR @EXTA(EXTB)\n",
     "AC E0000:0000",
     {kInvalid}},
    {"BranchIndexedR1", " AORG >100\nTAB EQU >1234\n BR @TAB(R1)\n", "AC 12 34", {}},
    {"BranchIndexedOne", " AORG >100\nTAB EQU >1234\n BR @TAB(1)\n", "AC 12 34", {}},
    {"BranchIndexedTwo", " AORG >100\nTAB EQU >1234\n BR @TAB(2)\n", "AC 12 34", {kInvalid}},
    {"BranchIndexedForward", " AORG >100\n BR @>1234(ONE)\nONE EQU 1\n", "AC 12 34", {kInvalid}},
    {"BranchIndexedRelocatable", "LAB BR @>1234(LAB+1)\n", "AC 12 34", {kInvalid}},
};

INSTANTIATE_TEST_SUITE_P(Addresses, EncoderEdgeTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

const EdgeCase kJumpCases[] = {
    // $ is the address of the instruction's first byte; the displacement counts from the
    // next instruction.
    {"JumpToSelf", " AORG >100\n JMP $\n", "E0 FE", {}},
    {"DjnzAToSelf", " AORG >100\n DJNZ A,$\n", "BA FE", {}},
    {"DjnzRegisterToSelf", " AORG >100\n DJNZ R5,$\n", "DA 05 FD", {}},
    {"BtjoToSelf", " AORG >100\n BTJO %1,A,$\n", "26 01 FD", {}},
    {"BtjopToSelf", " AORG >100\n BTJOP %1,P1,$\n", "A6 01 01 FC", {}},
    {"JumpToSelfRelocatable", " NOP\n JMP $\n", "00 E0 FE", {}},
    // 127 ahead and 128 back are the limits.
    {"Ahead127", " AORG >100\n JMP >181\n", "E0 7F", {}},
    {"Ahead128", " AORG >100\n JMP >182\n", "E0 80", {kDisplacement}},
    {"Back128", " AORG >100\n JMP >82\n", "E0 80", {}},
    {"Back129", " AORG >100\n JMP >81\n", "E0 7F", {kDisplacement}},
    {"LabelAhead127", " JMP FWD\n BSS 127\nFWD NOP\n", "E0 7F 00", {}},
    {"LabelAhead128", " JMP FWD\n BSS 128\nFWD NOP\n", "E0 80 00", {kDisplacement}},
    {"LabelBack128", "BACK BSS 126\n JMP BACK\n", "E0 80", {}},
    {"LabelBack129", "BACK BSS 127\n JMP BACK\n", "E0 7F", {kDisplacement}},
    {"DjnzAhead127", " AORG >100\n DJNZ R5,>182\n", "DA 05 7F", {}},
    {"DjnzAhead128", " AORG >100\n DJNZ R5,>183\n", "DA 05 80", {kDisplacement}},
    {"BtjopBack128", " AORG >100\n BTJOP %1,P1,>84\n", "A6 01 01 80", {}},
    {"BtjopBack129", " AORG >100\n BTJOP %1,P1,>83\n", "A6 01 01 7F", {kDisplacement}},
    // The difference is taken modulo 65536.
    {"AcrossTheTop", " AORG >10\n JMP >FFF0\n", "E0 DE", {}},
    {"AcrossTheBottom", " AORG >FFF0\n JMP >10\n", "E0 1E", {}},
    // The target must lie in the instruction's own section and not be external.
    {"AbsoluteTargetFromRelocatable", " BSS >F0\n JMP >100\n", "E0 0E", {kInvalid}},
    {"RelocatableTargetFromAbsolute", "LAB NOP\n AORG >2\n JMP LAB\n", "00 E0 FC", {kInvalid}},
    {"ExternalTarget", " REF EXT\n JMP EXT\n", "E0 FE", {kInvalid}},
    {"ExternalTargetFarFromAbsolute",
     " AORG >100\n REF EXT\n JMP EXT\n",
     "E0 FE",
     {kDisplacement, kInvalid}},
    {"BtjzpExternalTarget", " REF EXT\n BTJZP A,P1,EXT+3\n", "87 01 00", {kInvalid}},
    // A missing target reads as the absolute value 0.
    {"DjnzWithoutTarget", " DJNZ R5\n", "DA 05 FD", {kMissing, kMissing, kInvalid}},
    {"DjnzWithoutTargetFar",
     " AORG >100\n DJNZ R5\n",
     "DA 05 FD",
     {kMissing, kMissing, kDisplacement}},
    {"JumpWithoutTarget", " AORG >100\n JMP\n", "E0 FE", {kMissing, kDisplacement}},
};

INSTANTIATE_TEST_SUITE_P(Jumps, EncoderEdgeTest, ::testing::ValuesIn(kJumpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a listing file, a line with diagnostics goes to the standard output without
// address and bytes, followed by its messages in the order they were reported.
TEST(EncoderDiagnosticsTest, LinesAndMessagesOnStandardOutput) {
  const AssemblyRun run =
      assemble(" AORG >100\n MOV R5\n INC R5\n PUSH STX\n INC R5,R6\n BR R5\n", {"-l"});
  const std::string blank(18, ' ');
  EXPECT_EQ(run.out, blank +
                         " MOV R5\n"
                         " *********  Missing operand\n"
                         " *********  Missing operand\n" +
                         blank +
                         " PUSH STX\n"
                         " *********  Undefined symbol\n"
                         " *********  Invalid register value\n" +
                         blank +
                         " INC R5,R6\n"
                         " *********  WARNING - Trailing operand(s)\n" +
                         blank +
                         " BR R5\n"
                         " *********  Invalid operand(s)\n");
  EXPECT_EQ(run.file("t.lst"), "");
  EXPECT_EQ(object_code(run.file("t.mpo")), "12 05 D3 05 B8 D3 05 9C 00");
  EXPECT_NE(run.err.find("Assembly complete 5 Errors 1 Warnings\n"), std::string::npos);
  EXPECT_EQ(run.status, 1);
}

TEST(EncoderDiagnosticsTest, WarningsAloneKeepTheStatus) {
  const AssemblyRun run = assemble(" AORG >100\n MOV %-1,A\n INC R5,R6\n", {"-l"});
  EXPECT_EQ(messages(run.out), (Messages{kTruncated, kTrailing}));
  EXPECT_NE(run.err.find("Assembly complete 0 Errors 2 Warnings\n"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

// Every failing operand keeps the statement's length equal in both passes, although pass 1
// sees the forward symbols as undefined and pass 2 sees their values: the labels behind
// the statements keep their pass-1 addresses.
TEST(EncoderLengthTest, FailedOperandsKeepTheirLengthInBothPasses) {
  const char* const source =
      " AORG >100\n"
      "L1 INC CNT\n"
      "L2 MOVP A,PORT\n"
      "L3 MOVP PORT,B\n"
      "L4 MOV CNT,R7\n"
      "L5 ADD R7,CNT\n"
      "L6 MOV R5,PORT\n"
      "L7 MOVD %FAR,R5\n"
      "L8 MOVD CNT,PORT\n"
      "L9 BR @FAR(ONE)\n"
      "L10 BR *CNT\n"
      "L11 DJNZ CNT,L11\n"
      "L12 ANDP %1,PORT\n"
      "L13 ANDP %1,CNT\n"
      "L14 BTJZP CNT,PORT,L14\n"
      "L15 TRAP BIG\n"
      "L16 MOV %BIG,CNT\n"
      "L17 INC NOSUCH\n"
      "L18 JMP NOSUCH\n"
      "L19 BTJO %1,CNT,FAR\n"
      "L20 MOVP NOSUCH,NOSUCH\n"
      "L21 BR PORT\n"
      "L22 MOV CNT\n"
      "L23\n"
      "L24 PUSH STX\n"
      "LAST NOP\n"
      " DATA L1,L2,L3,L4,L5,L6,L7,L8,L9,L10,L11,L12\n"
      " DATA L13,L14,L15,L16,L17,L18,L19,L20,L21,L22,L23,L24,LAST\n"
      "CNT EQU R5\n"
      "PORT EQU P5\n"
      "FAR EQU >1234\n"
      "ONE EQU 1\n"
      "BIG EQU 300\n";
  // Lengths: 1 2 2 2 2 2 4 3 3 2 2 3 3 3 1 2 1 2 3 2 2 1 0 1.
  const unsigned addresses[] = {0x100, 0x101, 0x103, 0x105, 0x107, 0x109, 0x10B, 0x10F, 0x112,
                                0x115, 0x117, 0x119, 0x11C, 0x11F, 0x122, 0x123, 0x125, 0x126,
                                0x128, 0x12B, 0x12D, 0x12F, 0x130, 0x130, 0x131};
  std::string words;
  for (const unsigned address : addresses) {
    char text[16];
    std::snprintf(text, sizeof text, " %02X %02X", address >> 8, address & 0xFF);
    words += text;
  }
  const AssemblyRun run = assemble(source);
  const std::string code = object_code(run.file("t.mpo"));
  ASSERT_GE(code.size(), words.size());
  EXPECT_EQ(code.substr(code.size() - words.size()), words);
  const Messages found = messages(run.file("t.lst"));
  EXPECT_FALSE(found.empty());
  EXPECT_EQ(std::count(found.begin(), found.end(), std::string(kConflict)), 0);
}

}  // namespace
}  // namespace kora::testing
