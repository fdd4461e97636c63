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

}  // namespace
}  // namespace kora::sim
