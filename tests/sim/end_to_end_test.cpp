// A program assembled and linked by the real programs, run and traced by the real kora-sim.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace kora::sim {
namespace {

using kora::testing::run_program;
using kora::testing::ScratchDirectory;

TEST(EndToEndTest, AssembledLinkedAndTraced) {
  ScratchDirectory dir;
  dir.write("count.asm",
            "       IDT  'COUNT'\n"
            "       AORG >F000\n"
            "START  MOV  %>03,B\n"
            "LOOP   DJNZ B,LOOP\n"
            "       IDLE\n"
            "       AORG >FFFE\n"
            "       DATA START\n"
            "       END\n");
  ASSERT_EQ(run_program(dir.root(), KORA_BINARY, {"count.asm"}).status, 0);
  ASSERT_EQ(run_program(dir.root(), KORA_LINK_BINARY, {"-o", "count.s19", "count.mpo"}).status, 0);
  const kora::testing::ProgramRun run =
      run_program(dir.root(), KORA_SIM_BINARY, {"--trace", "count.s19"});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "         0 F000  52 03       MOV  %>03,B              A=00 B=03 SP=01 ST=00 .... +7\n"
            "         7 F002  CA FE       DJNZ B,>F002             A=00 B=02 SP=01 ST=00 .... +9\n"
            "        16 F002  CA FE       DJNZ B,>F002             A=00 B=01 SP=01 ST=00 .... +9\n"
            "        25 F002  CA FE       DJNZ B,>F002             A=00 B=00 SP=01 ST=00 .... +7\n"
            "        32 F004  01          IDLE                     A=00 B=00 SP=01 ST=00 .... +6\n"
            "idle with nothing to wake the core at >F005: 5 instructions, 38 states, A=00 B=00 "
            "SP=01 ST=00\n");
}

// The symbol files of kora and kora-link name a global symbol and a module's own label for a
// firmware test, whose results make the exit status.
TEST(EndToEndTest, FirmwareTestNamesTheLinkersSymbols) {
  ScratchDirectory dir;
  dir.write("math.asm",
            "       IDT  'MATH'\n"
            "       DEF  ADD8\n"
            "ADD8   ADD  B,A\n"
            "       RETS\n"
            "DOUBLE MOV  A,B\n"
            "       CALL @ADD8\n"
            "       RETS\n"
            "       END\n");
  dir.write("math.test",
            "load rom.hex\n"
            "symbols rom.sym\n"
            "test \"doubles\"\n"
            "  set A >21\n"
            "  call DOUBLE\n"
            "  expect A >42\n"
            "test \"adds\"\n"
            "  set A 1\n"
            "  set B 2\n"
            "  call ADD8\n"
            "  expect A 4\n");
  ASSERT_EQ(run_program(dir.root(), KORA_BINARY, {"--symbols", "math.asm"}).status, 0);
  ASSERT_EQ(run_program(dir.root(), KORA_LINK_BINARY,
                        {"--base", ">F000", "--symbols", "rom.sym", "-o", "rom.hex", "math.mpo"})
                .status,
            0);
  EXPECT_EQ(dir.read("rom.sym"), "F000 T ADD8\nF002 t DOUBLE\n");
  const kora::testing::ProgramRun run =
      run_program(dir.root(), KORA_SIM_BINARY, {"--test", "math.test"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "math.test:3: passed: doubles\n"
            "math.test:11: error: expected A >04, got >03\n"
            "1 passed, 1 failed\n");
  EXPECT_EQ(run.status, 1);
}

// A serial echo on a board of ROM and a little RAM: the prompt brings the input, INT4 wakes
// the idle core for each character, and the run ends idle when the input is done.
TEST(EndToEndTest, SerialEchoThroughAPrompt) {
  ScratchDirectory dir;
  dir.write("echo.asm",
            "       IDT  'ECHO'\n"
            "SSTAT  EQU  P17\n"
            "SCTL1  EQU  P21\n"
            "RXBUF  EQU  P22\n"
            "TXBUF  EQU  P23\n"
            "       AORG >F000\n"
            "START  MOV  %>20,B\n"
            "       LDSP\n"
            "       MOVP %>4D,SSTAT     mode\n"
            "       MOVP %>05,SCTL1     transmitter and receiver on\n"
            "       MOVP %>01,P16       INT4 on\n"
            "       MOV  %>3E,A\n"
            "       CALL @SEND\n"
            "       MOV  %>20,A\n"
            "       CALL @SEND\n"
            "       EINT\n"
            "WAIT   IDLE\n"
            "       JMP  WAIT\n"
            "RXINT  MOVP RXBUF,A\n"
            "       CALL @SEND\n"
            "       RETI\n"
            "SEND   BTJZP %>01,SSTAT,SEND\n"
            "       MOVP A,TXBUF\n"
            "       RETS\n"
            "       AORG >FFF6\n"
            "       DATA RXINT\n"
            "       AORG >FFFE\n"
            "       DATA START\n"
            "       END\n");
  dir.write("board.toml",
            "[[memory]]\n"
            "kind = \"rom\"\n"
            "first = 0xF000\n"
            "last = 0xFFFF\n"
            "\n"
            "[[memory]]\n"
            "kind = \"ram\"\n"
            "first = 0x0200\n"
            "last = 0x02FF\n"
            "\n"
            "[serial]\n"
            "states_per_character = 500\n"
            "after = [\"> \", \"HI\\r\"]\n");
  ASSERT_EQ(run_program(dir.root(), KORA_BINARY, {"echo.asm"}).status, 0);
  ASSERT_EQ(run_program(dir.root(), KORA_LINK_BINARY, {"-o", "echo.hex", "echo.mpo"}).status, 0);
  const kora::testing::ProgramRun run =
      run_program(dir.root(), KORA_SIM_BINARY, {"--board", "board.toml", "echo.hex"});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(run.err, "");
  // The prompt is complete at state 138 (the write of its space); each character takes 500
  // states, so the CR arrives at 1638, the idle core sees it at its step at 1640, and the
  // entry (17), the echo (68) and the return to IDLE (22) end the run at 1731.
  EXPECT_EQ(run.out,
            "idle with nothing to wake the core at >F018: 41 instructions, 1731 states, A=0D "
            "B=20 SP=20 ST=F0\n"
            "serial output: \"> HI\\x0D\"\n");
}

}  // namespace
}  // namespace kora::sim
