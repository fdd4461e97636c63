#include "sim/run_log.h"

#include <gtest/gtest.h>

#include "link/image.h"
#include "link/image_writers.h"
#include "machine.h"
#include "platform/memory_platform.h"
#include "sim/run_loop.h"
#include "sim_run.h"

namespace kora::sim {
namespace {

using testing::run_sim;
using testing::SimRun;

// MAIN  MOV %>3A,B; MOVP A,P4; STA @BUF; CALL @SUB; IDLE   SUB  RETS
// (EXIT, a module's own label at SUB, gives way to the global name in the trace.)
const std::map<std::string, std::string> program_files() {
  link::Image image;
  const std::uint8_t code[] = {0x52, 0x3A, 0x82, 0x04, 0x8B, 0x20, 0x00,
                               0x8E, 0xF0, 0x0C, 0x01, 0x00, 0x0A};
  for (std::uint16_t i = 0; i < sizeof code; ++i) {
    image.put(static_cast<std::uint16_t>(0xF000 + i), code[i], 0, 1);
  }
  image.put(0xFFFE, 0xF0, 0, 1);
  image.put(0xFFFF, 0x00, 0, 1);
  return {{"rom.hex", link::intel_hex(image, {})},
          {"rom.sym", "F000 T MAIN\nF00C t EXIT\nF00C T SUB\n2000 D BUF\n"}};
}

// The columns: the state count in 10, PC, the bytes in 11, the instruction in 24, then the
// registers after it, the status bits and the states.
const std::string kTrace =
    "         0 F000  52 3A       MOV  %>3A,B              A=00 B=3A SP=01 ST=00 .... +7\n"
    "         7 F002  82 04       MOVP A,P4                A=00 B=3A SP=01 ST=20 ..Z. +10\n"
    "PF 7 P4 >0104 <- >00\n"
    "        17 F004  8B 20 00    STA  @BUF                A=00 B=3A SP=01 ST=20 ..Z. +11\n"
    "MW 17 >2000 <- >00\n"
    "        28 F007  8E F0 0C    CALL @SUB                A=00 B=3A SP=03 ST=20 ..Z. +14\n"
    "        42 F00C  0A          RETS                     A=00 B=3A SP=01 ST=20 ..Z. +7\n"
    "        49 F00A  01          IDLE                     A=00 B=3A SP=01 ST=20 ..Z. +6\n";
const std::string kSummary =
    "idle with nothing to wake the core at >F00B: 6 instructions, 55 states, A=00 B=3A SP=01 "
    "ST=20\n";

TEST(RunLogTest, TracesWritesAndNames) {
  const SimRun run = run_sim(program_files(), {"--trace", "--pf-log", "--watch", "2000-20FF",
                                               "--symbols", "rom.sym", "rom.hex"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kTrace + kSummary);
}

TEST(RunLogTest, WritesAloneAndTheTraceIntoAFile) {
  const SimRun writes = run_sim(program_files(), {"--pf-log", "--watch=0002-0003", "rom.hex"});
  // The pushes of CALL land in R2 and R3.
  EXPECT_EQ(writes.out,
            "PF 7 P4 >0104 <- >00\nMW 28 >0002 <- >F0\nMW 28 >0003 <- >0A\n" + kSummary);

  const SimRun traced = run_sim(
      program_files(), {"--trace-file", "t.trace", "--pf-log", "--watch", "2000", "-q", "rom.hex"});
  EXPECT_EQ(traced.status, kStatusIdleForever);
  EXPECT_EQ(traced.out, "");
  const std::string& file = traced.files.files.at("t.trace");
  EXPECT_EQ(file.substr(0, 11), "         0 ");
  // Without a symbol file, addresses are numbers.
  EXPECT_NE(file.find("STA  @>2000 "), std::string::npos);
  EXPECT_NE(file.find("MW 17 >2000 <- >00\n"), std::string::npos);
}

TEST(RunLogTest, InterruptEntryLine) {
  testing::Machine machine;
  machine.load({0xA2, 0x01, 0x00, 0x05, 0x00});  // MOVP %>01,P0; EINT; NOP
  machine.set("MFFFC=F3 MFFFD=85 MF385=00");
  machine.core.set_pin(1, true);
  std::string text;
  {
    StringOutputStream out(text);
    RunLog log({true, false, {}, nullptr}, out);
    RunLimits limits;
    limits.max_steps = 3;
    run(machine.core, limits, log);
  }
  EXPECT_EQ(text,
            "         0 F000  A2 01 00    MOVP %>01,P0             A=00 B=00 SP=01 ST=00 .... "
            "+11\n"
            "        11 F003  05          EINT                     A=00 B=00 SP=01 ST=F0 CNZI "
            "+5\n"
            "        16 ----  INT1 entry, vector >FFFC -> >F385  SP=04 ST=00 +19\n"
            "        35 F385  00          NOP                      A=00 B=00 SP=04 ST=00 .... "
            "+4\n");
}

TEST(RunLogTest, BadSymbolFilesAndTraceFiles) {
  std::map<std::string, std::string> files = program_files();
  files["bad.sym"] = "F000 T MAIN\nF0000 T LOOP\n";
  files["signed.sym"] = "f00c T SUB\n+F00 T MAIN\n";
  files["kind.sym"] = "F000 1 MAIN\n";
  files["module.sym"] = "KORA SYMBOLS 000D MAIN    \n0000 R MAIN\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--symbols", "bad.sym", "--trace", "rom.hex"},
       "bad.sym:2: error: expected 'ADDRESS KIND NAME', as in 'F000 T MAIN'\n"},
      {{"--symbols", "signed.sym", "--trace", "rom.hex"},
       "signed.sym:2: error: expected 'ADDRESS KIND NAME', as in 'F000 T MAIN'\n"},
      {{"--symbols", "kind.sym", "--trace", "rom.hex"},
       "kind.sym:1: error: expected 'ADDRESS KIND NAME', as in 'F000 T MAIN'\n"},
      {{"--symbols", "module.sym", "rom.hex"},
       "module.sym:1: error: the assembler's symbol file of one module; give the one kora-link "
       "--symbols writes\n"},
      {{"--symbols", "none.sym", "rom.hex"},
       "none.sym: error: cannot open: No such file or directory\n"},
      {{"--trace-file", "rom.sym", "--symbols", "rom.sym", "rom.hex"},
       "rom.sym: error: the trace would replace the input rom.sym\n"},
  };
  for (const Case& c : cases) {
    const SimRun run = run_sim(files, c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
  }

  // A trace that cannot be written fails the run and leaves no file behind.
  MemoryFileSystem full;
  full.files = program_files();
  full.full.insert("t.trace");
  const SimRun run = testing::run_sim_on(full, {"--trace-file", "t.trace", "-q", "rom.hex"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "t.trace: error: cannot write: No space left on device\n");
  EXPECT_EQ(run.files.files.count("t.trace"), 0u);
  EXPECT_EQ(run.files.files.count(MemoryFileSystem::staged_name("t.trace")), 0u);
}

}  // namespace
}  // namespace kora::sim
