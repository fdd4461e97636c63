#include "sim/core.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine.h"
#include "sim/run_loop.h"

namespace kora::sim {
namespace {

using testing::Machine;

// One instruction at >F000 run from the state `before` (after reset: A=00 B=00 SP=01
// ST=00), and the state it leaves, with its states; every value worked out by hand.
struct InstructionCase {
  const char* name;
  std::vector<std::uint8_t> code;
  const char* before;
  const char* after;  // PC included
  unsigned states;
};

void run_cases(const std::vector<InstructionCase>& cases) {
  for (const InstructionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.load(c.code);
    machine.set(c.before);
    ASSERT_EQ(machine.core.execute(), Outcome::Ran);
    EXPECT_EQ(machine.get(c.after), c.after);
    EXPECT_EQ(machine.core.states(), c.states);
  }
}

TEST(CoreTest, ArithmeticSetsEveryStatusOutcome) {
  run_cases({
      {"ADD %>01,A into the sign", {0x28, 0x01}, "A=7F", "A=80 ST=40 PC=F002", 7},
      {"ADD %>01,A carries out to zero", {0x28, 0x01}, "A=FF", "A=00 ST=A0 PC=F002", 7},
      {"ADC B,A adds the carry", {0x69}, "A=10 B=20 ST=80", "A=31 ST=00 PC=F001", 5},
      {"ADD R3,R4", {0x48, 0x03, 0x04}, "R3=80 R4=80", "R4=00 ST=A0 PC=F003", 10},
      {"ADD %>05,R4", {0x78, 0x05, 0x04}, "R4=FE", "R4=03 ST=80 PC=F003", 9},
      {"SUB %>20,A borrows", {0x2A, 0x20}, "A=10", "A=F0 ST=40 PC=F002", 7},
      {"SUB R5,A to zero, no borrow", {0x1A, 0x05}, "A=33 R5=33", "A=00 ST=A0 PC=F002", 8},
      {"SBB %>10,A with C=0 borrows one", {0x2B, 0x10}, "A=20", "A=0F ST=80 PC=F002", 7},
      {"SBB %>10,A with C=1", {0x2B, 0x10}, "A=20 ST=80", "A=10 ST=80 PC=F002", 7},
      {"SBB R2,B borrows through zero", {0x3B, 0x02}, "B=00 R2=00", "B=FF ST=40 PC=F002", 8},
      {"CMP %>40,A below", {0x2D, 0x40}, "A=30", "A=30 ST=40 PC=F002", 7},
      {"CMP R2,R3 equal", {0x4D, 0x02, 0x03}, "R2=10 R3=10", "R3=10 ST=A0 PC=F003", 10},
      {"CMP B,A", {0x6D}, "A=05 B=10", "A=05 ST=40 PC=F001", 5},
      {"CMP %>05,R7 above", {0x7D, 0x05, 0x07}, "R7=06", "R7=06 ST=80 PC=F003", 9},
  });
}

TEST(CoreTest, LogicalAndMoveClearCarry) {
  run_cases({
      {"AND %>0F,A to zero", {0x23, 0x0F}, "A=F0 ST=80", "A=00 ST=20 PC=F002", 7},
      {"OR B,A", {0x64}, "A=80 B=01", "A=81 ST=40 PC=F001", 5},
      {"XOR R2,B", {0x35, 0x02}, "B=0F R2=FF", "B=F0 ST=40 PC=F002", 8},
      {"MOV %>3A,B", {0x52, 0x3A}, "ST=E0", "B=3A ST=00 PC=F002", 7},
      {"MOV A,B", {0xC0}, "A=80", "B=80 ST=40 PC=F001", 6},
      {"MOV A,R5", {0xD0, 0x05}, "A=00", "R5=00 ST=20 PC=F002", 8},
      {"MOV B,R5", {0xD1, 0x05}, "B=44", "R5=44 ST=00 PC=F002", 7},
      {"MOV R2,R3", {0x42, 0x02, 0x03}, "R2=99", "R3=99 ST=40 PC=F003", 10},
      {"MOV %>00,R7", {0x72, 0x00, 0x07}, "R7=12", "R7=00 ST=20 PC=F003", 9},
      {"MOV A,A as the assembler writes it", {0x12, 0x00}, "A=81", "A=81 ST=40 PC=F002", 8},
      {">B1 moves B to A", {0xB1}, "B=C3", "A=C3 ST=40 PC=F001", 5},
      {"TSTA clears the carry", {0xB0}, "A=00 ST=80", "ST=20 PC=F001", 6},
      {"TSTB", {0xC1}, "B=80", "ST=40 PC=F001", 5},
      {"INV R4", {0xD4, 0x04}, "R4=0F", "R4=F0 ST=40 PC=F002", 7},
      {"CLR A", {0xB5}, "A=12 ST=C0", "A=00 ST=20 PC=F001", 5},
  });
}

TEST(CoreTest, DecimalAdjust) {
  run_cases({
      {"DAC B,A: 99 + 01", {0x6E}, "A=99 B=01", "A=00 ST=A0 PC=F001", 7},
      {"DAC %>45,A: 38 + 45 + 1", {0x2E, 0x45}, "A=38 ST=80", "A=84 ST=40 PC=F002", 9},
      {"DAC %>00,A: a non-decimal digit", {0x2E, 0x00}, "A=0A", "A=10 ST=00 PC=F002", 9},
      {"DAC R2,R3", {0x4E, 0x02, 0x03}, "R2=55 R3=55", "R3=10 ST=80 PC=F003", 12},
      {"DSB %>15,A: 42 - 15", {0x2F, 0x15}, "A=42 ST=80", "A=27 ST=80 PC=F002", 9},
      {"DSB %>42,A: 15 - 42 borrows", {0x2F, 0x42}, "A=15 ST=80", "A=73 ST=00 PC=F002", 9},
      {"DSB %>01,A: 10 - 01 - borrow", {0x2F, 0x01}, "A=10", "A=08 ST=80 PC=F002", 9},
      {"DSB R2,R3 is R3 - R2", {0x4F, 0x02, 0x03}, "R2=01 R3=50 ST=80", "R3=49 ST=80 PC=F003", 12},
  });
}

TEST(CoreTest, MultiplyPutsTheProductInAAndB) {
  run_cases({
      {"MPY %>10,R5", {0x7C, 0x10, 0x05}, "R5=20", "A=02 B=00 R5=20 ST=00 PC=F003", 48},
      {"MPY B,A", {0x6C}, "A=FF B=FF", "A=FE B=01 ST=40 PC=F001", 44},
      {"MPY R2,A below 256", {0x1C, 0x02}, "A=03 R2=04 ST=80", "A=00 B=0C ST=20 PC=F002", 47},
      {"MPY R2,R3", {0x4C, 0x02, 0x03}, "R2=10 R3=10", "A=01 B=00 R3=10 ST=00 PC=F003", 49},
  });
}

TEST(CoreTest, RotatesAndSwap) {
  run_cases({
      {"RLC A", {0xBF}, "A=81", "A=02 ST=80 PC=F001", 5},
      {"RL A", {0xBE}, "A=81", "A=03 ST=80 PC=F001", 5},
      {"RR B", {0xCC}, "B=01", "B=80 ST=C0 PC=F001", 5},
      {"RRC R5 to zero", {0xDD, 0x05}, "R5=01", "R5=00 ST=A0 PC=F002", 7},
      {"RRC A takes the carry in", {0xBD}, "A=02 ST=80", "A=81 ST=40 PC=F001", 5},
      {"SWAP B", {0xC7}, "B=5A", "B=A5 ST=C0 PC=F001", 8},
      {"SWAP R3", {0xD7, 0x03}, "R3=10", "R3=01 ST=80 PC=F002", 10},
  });
}

TEST(CoreTest, SingleRegisterCounts) {
  run_cases({
      {"DEC A through zero", {0xB2}, "A=00", "A=FF ST=40 PC=F001", 5},
      {"DEC A to zero", {0xB2}, "A=01", "A=00 ST=A0 PC=F001", 5},
      {"INC B through zero", {0xC3}, "B=FF", "B=00 ST=A0 PC=F001", 5},
      {"INC R0 is INC A in 7 states", {0xD3, 0x00}, "A=41", "A=42 ST=00 PC=F002", 7},
      {"XCHB A", {0xB6}, "A=12 B=34", "A=34 B=12 ST=00 PC=F001", 6},
      {"XCHB R5", {0xD6, 0x05}, "R5=00 B=77", "R5=77 B=00 ST=00 PC=F002", 8},
      {"XCHB B tests B", {0xC6}, "B=80", "B=80 ST=40 PC=F001", 6},
      {"DECD R4 from >0100", {0xDB, 0x04}, "R3=01 R4=00", "R3=00 R4=FF ST=A0 PC=F002", 11},
      {"DECD B from >0000 borrows", {0xCB}, "A=00 B=00", "A=FF B=FF ST=40 PC=F001", 9},
      {"DECD A uses R255", {0xBB}, "R255=12 A=00", "R255=11 A=FF ST=80 PC=F001", 9},
      {"MOVD %>1234,R3", {0x88, 0x12, 0x34, 0x03}, "ST=E0", "R2=12 R3=34 ST=00 PC=F004", 15},
      {"MOVD %>0080(B),R5", {0xA8, 0x00, 0x80, 0x05}, "B=90", "R4=01 R5=10 ST=00 PC=F004", 17},
      {"MOVD R3,R7", {0x98, 0x03, 0x07}, "R2=80 R3=00", "R6=80 R7=00 ST=40 PC=F003", 14},
      {"MOVD R3,R4 reads before writing",
       {0x98, 0x03, 0x04},
       "R2=00 R3=05",
       "R3=00 R4=05 ST=20 PC=F003",
       14},
  });
}

TEST(CoreTest, BitTestJumpsAndJumps) {
  run_cases({
      {"BTJO %>01,A taken", {0x26, 0x01, 0x02}, "A=03", "ST=00 PC=F005", 11},
      {"BTJO %>01,A not taken", {0x26, 0x01, 0x02}, "A=02", "ST=20 PC=F003", 9},
      {"BTJZ %>01,A taken", {0x27, 0x01, 0x02}, "A=02", "ST=00 PC=F005", 11},
      {"BTJZ R2,R3 taken", {0x47, 0x02, 0x03, 0x10}, "R2=F0 R3=0F", "ST=40 PC=F014", 14},
      {"BTJO B,A backwards", {0x66, 0xFE}, "A=80 B=80", "ST=40 PC=F000", 9},
      {"BTJO R2,B not taken", {0x36, 0x02, 0x7F}, "B=0F R2=F0", "ST=20 PC=F003", 10},
      {"JMP", {0xE0, 0x05}, "", "PC=F007", 7},
      {"JMP backwards", {0xE0, 0x80}, "", "PC=EF82", 7},
      {"JN taken", {0xE1, 0x05}, "ST=40", "PC=F007", 7},
      {"JZ not taken", {0xE2, 0x05}, "ST=00", "PC=F002", 5},
      {"JC taken", {0xE3, 0x05}, "ST=80", "PC=F007", 7},
      {"JP taken", {0xE4, 0x05}, "ST=80", "PC=F007", 7},
      {"JP not taken at zero", {0xE4, 0x05}, "ST=20", "PC=F002", 5},
      {"JPZ taken at zero", {0xE5, 0x05}, "ST=20", "PC=F007", 7},
      {"JNZ not taken", {0xE6, 0x05}, "ST=20", "PC=F002", 5},
      {"JNC taken", {0xE7, 0x05}, "ST=00", "PC=F007", 7},
      {"DJNZ A taken", {0xBA, 0x05}, "A=02 ST=F0", "A=01 ST=F0 PC=F007", 9},
      {"DJNZ R5 not taken", {0xDA, 0x05, 0x05}, "R5=01", "R5=00 ST=00 PC=F003", 9},
      {"DJNZ R5 taken from zero", {0xDA, 0x05, 0x05}, "R5=00", "R5=FF PC=F008", 11},
  });
}

TEST(CoreTest, PeripheralForms) {
  run_cases({
      {"MOVP A,P4", {0x82, 0x04}, "A=5A", "P4=5A ST=00 PC=F002", 10},
      {"MOVP P4,B", {0x91, 0x04}, "P4=80", "B=80 ST=40 PC=F002", 8},
      {"MOVP P4,A", {0x80, 0x04}, "P4=00 ST=80", "A=00 ST=20 PC=F002", 9},
      {"ANDP %>0F,P6", {0xA3, 0x0F, 0x06}, "P6=F3", "P6=03 ST=00 PC=F003", 11},
      {"ORP B,P6", {0x94, 0x06}, "B=01 P6=80", "P6=81 ST=40 PC=F002", 9},
      {"XORP A,P6", {0x85, 0x06}, "A=FF P6=0F", "P6=F0 ST=40 PC=F002", 10},
      {"BTJZP %>01,P6 taken", {0xA7, 0x01, 0x06, 0x04}, "P6=F0", "P6=F0 ST=00 PC=F008", 14},
      {"BTJOP A,P6 not taken", {0x86, 0x06, 0x04}, "A=01 P6=F0", "P6=F0 ST=20 PC=F003", 11},
      {"BTJOP B,P6 taken", {0x96, 0x06, 0x04}, "B=10 P6=F0", "ST=00 PC=F007", 12},
      {"LDA @>0106 reads P6", {0x8A, 0x01, 0x06}, "P6=42", "A=42 PC=F003", 11},
      {"STA @>0106 writes P6", {0x8B, 0x01, 0x06}, "A=24", "P6=24 PC=F003", 11},
  });
}

TEST(CoreTest, ExtendedAddressing) {
  run_cases({
      {"LDA @>2000", {0x8A, 0x20, 0x00}, "M2000=80", "A=80 ST=40 PC=F003", 11},
      {"LDA *R3", {0x9A, 0x03}, "R2=20 R3=00 M2000=01", "A=01 ST=00 PC=F002", 10},
      {"LDA @>1FFF(B)", {0xAA, 0x1F, 0xFF}, "B=01 M2000=07", "A=07 PC=F003", 13},
      {"LDA @>0005 reads R5", {0x8A, 0x00, 0x05}, "R5=09", "A=09 PC=F003", 11},
      {"STA @>2001", {0x8B, 0x20, 0x01}, "A=00 M2001=FF", "M2001=00 ST=20 PC=F003", 11},
      {"STA *R3", {0x9B, 0x03}, "A=33 R2=30 R3=00", "M3000=33 PC=F002", 10},
      {"STA @>2FFF(B)", {0xAB, 0x2F, 0xFF}, "A=44 B=02", "M3001=44 PC=F003", 13},
      {"CMPA @>2000", {0x8D, 0x20, 0x00}, "A=10 M2000=20", "ST=40 PC=F003", 12},
      {"CMPA *R3", {0x9D, 0x03}, "A=20 R2=20 R3=00 M2000=20", "ST=A0 PC=F002", 11},
      {"CMPA @>2000(B)", {0xAD, 0x20, 0x00}, "A=20 B=01 M2001=10", "ST=80 PC=F003", 14},
      {"BR @>F100", {0x8C, 0xF1, 0x00}, "", "PC=F100", 10},
      {"BR *R3", {0x9C, 0x03}, "R2=12 R3=34", "PC=1234", 9},
      {"BR @>1000(B)", {0xAC, 0x10, 0x00}, "B=FF", "PC=10FF", 12},
      {"CALL @>2000", {0x8E, 0x20, 0x00}, "", "R2=F0 R3=03 SP=03 PC=2000", 14},
      {"CALL *R5", {0x9E, 0x05}, "R4=30 R5=00", "R2=F0 R3=02 SP=03 PC=3000", 13},
      {"CALL @>2000(B)", {0xAE, 0x20, 0x00}, "B=10", "R2=F0 R3=03 SP=03 PC=2010", 16},
  });
}

TEST(CoreTest, StackAndCalls) {
  run_cases({
      {"PUSH A", {0xB8}, "A=55", "R2=55 SP=02 ST=00 PC=F001", 6},
      {"PUSH R5", {0xD8, 0x05}, "R5=80", "R2=80 SP=02 ST=40 PC=F002", 8},
      {"POP B", {0xC9}, "SP=02 R2=80", "B=80 SP=01 ST=40 PC=F001", 6},
      {"POP R7", {0xD9, 0x07}, "SP=02 R2=00", "R7=00 SP=01 ST=20 PC=F002", 8},
      {"PUSH ST", {0x0E}, "ST=A0", "R2=A0 SP=02 ST=A0 PC=F001", 6},
      {"POP ST keeps bits 7-4", {0x08}, "SP=02 R2=FF", "ST=F0 SP=01 PC=F001", 6},
      {"RETS", {0x0A}, "SP=03 R2=F1 R3=23", "SP=01 PC=F123", 7},
      {"RETI", {0x0B}, "SP=04 R2=CF R3=F1 R4=23", "SP=01 ST=C0 PC=F123", 9},
      {"STSP", {0x09}, "SP=7E", "B=7E PC=F001", 6},
      {"LDSP", {0x0D}, "B=40", "SP=40 PC=F001", 5},
      {"push wraps SP", {0xB8}, "SP=FF A=11", "A=11 SP=00 PC=F001", 6},
      {"TRAP 1 keeps ST", {0xFE}, "ST=C0 MFFFC=F2 MFFFD=00", "R2=F0 R3=01 SP=03 ST=C0 PC=F200", 14},
      {"TRAP 23", {0xE8}, "MFFD0=12 MFFD1=34", "R2=F0 R3=01 SP=03 PC=1234", 14},
      {"TRAP 0", {0xFF}, "", "R2=F0 R3=01 SP=03 PC=F000", 14},
  });
}

TEST(CoreTest, StatusInstructions) {
  run_cases({
      {"NOP", {0x00}, "ST=C0", "ST=C0 PC=F001", 4},
      {"EINT", {0x05}, "", "ST=F0 PC=F001", 5},
      {"DINT", {0x06}, "ST=F0", "ST=00 PC=F001", 5},
      {"SETC keeps I", {0x07}, "ST=50", "ST=B0 PC=F001", 5},
  });
}

TEST(CoreTest, ResetPushesTheOldPcAndTakesTheVector) {
  Machine machine;
  machine.set("R5=3F");
  machine.load({0x00}, 0xF123);
  EXPECT_EQ(machine.get("A B SP ST PC R5 IOCNT0 IOCNT1"),
            "A=00 B=00 SP=01 ST=00 PC=F123 R5=3F IOCNT0=00 IOCNT1=00");
  EXPECT_EQ(machine.core.states(), 0u);
}

TEST(CoreTest, UndefinedOpcodesStopOrRunAsNoOperation) {
  Machine stops;
  stops.load({0x02});
  EXPECT_EQ(stops.core.execute(), Outcome::Undefined);
  EXPECT_EQ(stops.get("PC"), "PC=F000");
  EXPECT_EQ(stops.core.states(), 0u);

  Machine passes({.undefined_as_nop = true});
  passes.load({0xAF});
  passes.set("ST=A0");
  EXPECT_EQ(passes.core.execute(), Outcome::Ran);
  EXPECT_EQ(passes.get("PC ST"), "PC=F001 ST=A0");
  EXPECT_EQ(passes.core.states(), 5u);
}

TEST(CoreTest, SmallRegisterFileReadsZeroAboveR127) {
  Machine machine({.register_count = 128});
  // MOV %>55,R200; MOV R200,A; PUSH A with SP at R127; STA @>0090
  machine.load({0x72, 0x55, 0xC8, 0x12, 0xC8, 0xB8, 0x8B, 0x00, 0x90});
  machine.set("A=11 SP=7F");
  for (int i = 0; i < 4; ++i) ASSERT_EQ(machine.core.execute(), Outcome::Ran);
  EXPECT_EQ(machine.get("R200 A SP R128 R144 ST"), "R200=00 A=00 SP=80 R128=00 R144=00 ST=20");
}

// The control registers: enables taken from a write, flags cleared by a 1, INT1 and INT3
// following their pins.
TEST(CoreTest, InterruptControlRegisters) {
  Machine machine;
  // MOVP %>04,P0; MOVP %>0C,P0; ORP %>01,P0; MOVP %>05,P16; MOVP %>02,P16
  machine.load(
      {0xA2, 0x04, 0x00, 0xA2, 0x0C, 0x00, 0xA4, 0x01, 0x00, 0xA2, 0x05, 0x10, 0xA2, 0x02, 0x10});
  machine.core.raise_flag(2);
  machine.core.set_pin(1, true);
  machine.core.execute();
  EXPECT_EQ(machine.get("IOCNT0"), "IOCNT0=0E");  // the INT2 flag kept, INT1's pin shown
  machine.core.execute();
  EXPECT_EQ(machine.get("IOCNT0"), "IOCNT0=06");  // the INT2 flag cleared; INT1 follows its pin
  machine.core.raise_flag(2);
  machine.core.execute();
  EXPECT_EQ(machine.get("IOCNT0"), "IOCNT0=07");  // read-modify-write cleared the flag
  machine.core.raise_flag(4);
  machine.core.raise_flag(5);
  machine.core.execute();
  EXPECT_EQ(machine.get("IOCNT1"), "IOCNT1=0F");
  machine.core.execute();
  EXPECT_EQ(machine.get("IOCNT1"), "IOCNT1=08");
}

TEST(CoreTest, InterruptsAreTakenByPriority) {
  Machine machine;
  // MOVP %>15,P0; MOVP %>05,P16: all five enabled, the flags kept
  machine.load({0xA2, 0x15, 0x00, 0xA2, 0x05, 0x10});
  machine.core.set_pin(1, true);
  machine.core.set_pin(3, true);
  machine.core.raise_flag(2);
  machine.core.raise_flag(4);
  machine.core.raise_flag(5);
  machine.set("ST=10");
  EXPECT_EQ(machine.core.pending_interrupt(), 0);  // nothing enabled
  machine.core.execute();
  machine.core.execute();
  machine.set("ST=00");
  EXPECT_EQ(machine.core.pending_interrupt(), 0);  // I = 0
  machine.set("ST=10");
  EXPECT_EQ(machine.core.pending_interrupt(), 1);
  machine.core.set_pin(1, false);
  EXPECT_EQ(machine.core.pending_interrupt(), 2);
  machine.core.enter_interrupt(2);  // clears its flag, and I
  EXPECT_EQ(machine.core.pending_interrupt(), 0);
  machine.set("ST=10");
  EXPECT_EQ(machine.core.pending_interrupt(), 3);
  machine.core.set_pin(3, false);
  EXPECT_EQ(machine.core.pending_interrupt(), 4);
  machine.core.enter_interrupt(4);
  machine.set("ST=10");
  EXPECT_EQ(machine.core.pending_interrupt(), 5);
}

// SP = >05, I = 1, INT1 pending before the instruction at >2000.
TEST(CoreTest, InterruptEntryPushesStatusAndPc) {
  Machine machine;
  machine.load({0xA2, 0x01, 0x00, 0x8C, 0x20, 0x00});  // MOVP %>01,P0; BR @>2000
  machine.set("MFFFC=F3 MFFFD=85");
  machine.core.execute();
  machine.core.execute();
  machine.set("SP=05 ST=D0");
  machine.core.set_pin(1, true);
  const std::uint64_t before = machine.core.states();
  ASSERT_EQ(machine.core.pending_interrupt(), 1);
  machine.core.enter_interrupt(1);
  EXPECT_EQ(machine.get("R6 R7 R8 SP ST PC"), "R6=D0 R7=20 R8=00 SP=08 ST=00 PC=F385");
  EXPECT_EQ(machine.core.states() - before, 19u);
}

struct Events {
  std::vector<std::string> lines;
  void before_instruction(const Core&) {}
  void instruction_ran(const Core& core, std::uint16_t pc, std::uint64_t start) {
    lines.push_back("I " + std::to_string(pc) + " " + std::to_string(core.states() - start));
  }
  void interrupt_entered(const Core& core, int interrupt, std::uint64_t start) {
    lines.push_back("INT" + std::to_string(interrupt) + " " +
                    std::to_string(core.states() - start));
  }
};

// EINT lets a pending interrupt in before the next instruction. The run stops after the
// instructions asked for, before the entry that RETI lets in again (the pin stays active).
TEST(CoreTest, EintAndRetiLetAPendingInterruptIn) {
  Machine machine;
  // >F000 MOVP %>01,P0; EINT; NOP   handler >F100: RETI
  machine.load({0xA2, 0x01, 0x00, 0x05, 0x00});
  machine.set("MF100=0B MFFFC=F1 MFFFD=00");
  machine.core.set_pin(1, true);
  Events events;
  RunLimits limits;
  limits.max_steps = 3;
  const RunResult result = run(machine.core, limits, events);
  EXPECT_EQ(result.reason, StopReason::Steps);
  const std::vector<std::string> expected = {"I 61440 11", "I 61443 5", "INT1 19", "I 61696 9"};
  EXPECT_EQ(events.lines, expected);
  EXPECT_EQ(machine.get("R2 R3 R4 SP ST PC"), "R2=F0 R3=F0 R4=04 SP=01 ST=F0 PC=F004");
}

TEST(CoreTest, IdleWithNothingToWakeItEndsTheRun) {
  Machine machine;
  machine.load({0x05, 0x01, 0x00});  // EINT; IDLE; NOP
  Unwatched nobody;
  const RunResult result = run(machine.core, RunLimits{}, nobody);
  EXPECT_EQ(result.reason, StopReason::IdleForever);
  EXPECT_EQ(result.instructions, 2u);
  EXPECT_EQ(machine.get("PC"), "PC=F002");
  EXPECT_EQ(machine.core.states(), 11u);
}

TEST(CoreTest, AnInterruptEndsIdleStateIn17States) {
  Machine machine;
  machine.load({0xA2, 0x01, 0x00, 0x05, 0x01, 0x00});  // MOVP %>01,P0; EINT; IDLE; NOP
  machine.set("MFFFC=F1 MFFFD=00");
  for (int i = 0; i < 3; ++i) machine.core.execute();
  ASSERT_TRUE(machine.core.idle());
  machine.core.set_pin(1, true);
  const std::uint64_t before = machine.core.states();
  machine.core.enter_interrupt(machine.core.pending_interrupt());
  EXPECT_FALSE(machine.core.idle());
  EXPECT_EQ(machine.core.states() - before, 17u);
  EXPECT_EQ(machine.get("R2 R3 R4 PC"), "R2=F0 R3=F0 R4=05 PC=F100");
}

TEST(CoreTest, RunStopsAtTheLimits) {
  Machine machine;
  machine.load({0x00, 0x00, 0xE0, 0xFC});  // NOP; NOP; JMP to the first NOP
  Unwatched nobody;
  RunLimits limits;
  limits.stop_at(0xF002);
  RunResult result = run(machine.core, limits, nobody);
  EXPECT_EQ(result.reason, StopReason::Until);
  EXPECT_EQ(result.instructions, 2u);

  limits = RunLimits{};
  limits.max_states = 100;  // 4 + 4 + 7 a round
  result = run(machine.core, limits, nobody);
  EXPECT_EQ(result.reason, StopReason::MaxStates);
  EXPECT_EQ(machine.core.states(), 105u);

  machine.load({0x00, 0x03});
  result = run(machine.core, RunLimits{}, nobody);
  EXPECT_EQ(result.reason, StopReason::Undefined);
  EXPECT_EQ(machine.get("PC"), "PC=F001");
}

}  // namespace
}  // namespace kora::sim
