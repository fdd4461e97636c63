#include "sim/firmware_test.h"

#include <gtest/gtest.h>

#include "link/image.h"
#include "link/image_writers.h"
#include "sim_run.h"

namespace kora::sim {
namespace {

using testing::run_sim;
using testing::SimRun;

// ADD8: ADD B,A; RETS   LOOP: DJNZ B,$; RETS   SPIN: JMP $   BAD: an undefined opcode
// STORE: STA @BUF; RETS
std::map<std::string, std::string> rom_files() {
  link::Image image;
  const std::uint8_t code[] = {0x68, 0x0A, 0xCA, 0xFE, 0x0A, 0xE0,
                               0xFE, 0x02, 0x8B, 0x20, 0x00, 0x0A};
  for (std::uint16_t i = 0; i < sizeof code; ++i) {
    image.put(static_cast<std::uint16_t>(0xF000 + i), code[i], 0, 1);
  }
  return {{"fw/rom.hex", link::intel_hex(image, {})},
          {"fw/rom.sym",
           "F000 T ADD8\nF002 T LOOP\nF005 T SPIN\nF007 T BAD\nF008 T STORE\n2000 D BUF\n"}};
}

const std::string kTests =
    "load rom.hex\n"
    "symbols rom.sym\n"
    "test \"adds two bytes\"\n"
    "  set A >05\n"
    "  set B >07\n"
    "  call ADD8            # runs until the routine returns\n"
    "  expect A >0C\n"
    "  expect C 0\n"
    "  expect states <= 40\n"
    "test \"adds with a carry out\"\n"
    "  set A >FF\n"
    "  set B 2\n"
    "  call ADD8\n"
    "  expect A >01\n"
    "  expect C 1\n"
    "  expect states == 12\n"
    "\n"
    "test \"a wrong sum\"\n"
    "  set A 1\n"
    "  set B 1\n"
    "  call ADD8\n"
    "  expect A >03\n"
    "  expect B >00\n"
    "test \"stores\"\n"
    "  set a >5A\n"
    "  call STORE\n"
    "  expect [BUF] >5A\n"
    "  expect word [>2000] >5A00\n"
    "  expect Z 0\n"
    "test \"runs too long\"\n"
    "  call SPIN\n"
    "test \"undefined\"\n"
    "  call BAD\n"
    "test \"loops\"\n"
    "  set B 3\n"
    "  call LOOP\n"
    "  expect states > 30\n"
    "  expect B 0\n"
    "  expect states < 32\n"
    "test \"runs until\"\n"
    "  set PC ADD8\n"
    "  set R2 >7F\n"
    "  run until >F001\n"
    "  expect PC >F001\n"
    "  expect R2 >7F\n";

TEST(FirmwareTestTest, CasesPassAndFailWithTheirLines) {
  std::map<std::string, std::string> files = rom_files();
  files["fw/t.test"] = kTests;
  const SimRun run = run_sim(files, {"--test", "fw/t.test", "--max-cycles", "1000"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "fw/t.test:3: passed: adds two bytes\n"
            "fw/t.test:10: passed: adds with a carry out\n"
            "fw/t.test:22: error: expected A >03, got >02\n"
            "fw/t.test:24: passed: stores\n"
            "fw/t.test:31: error: ran 1001 states without a return (--max-cycles)\n"
            "fw/t.test:33: error: undefined opcode >02 at >F007\n"
            "fw/t.test:39: error: expected states < 32, got 32\n"
            "fw/t.test:40: passed: runs until\n"
            "4 passed, 4 failed\n");

  // As a no-op the undefined opcode runs into STORE, which returns; --quiet drops the summary.
  const SimRun nop = run_sim(
      files, {"--test", "fw/t.test", "--max-cycles", "1000", "--undefined-as-nop", "--quiet"});
  EXPECT_NE(nop.out.find("fw/t.test:32: passed: undefined\n"), std::string::npos) << nop.out;
  EXPECT_EQ(nop.out.find(" passed, "), std::string::npos) << nop.out;
  EXPECT_EQ(nop.status, 1);
}

TEST(FirmwareTestTest, AllPassedIsSuccess) {
  std::map<std::string, std::string> files = rom_files();
  files["fw/t.test"] = kTests.substr(0, kTests.find("\ntest \"a wrong sum\"") + 1);
  const SimRun run = run_sim(files, {"--test", "fw/t.test"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), "2 passed, 0 failed\n");
}

// The linker's symbol file lists each module's own labels (small kind letters) beside the
// global symbols: a global name is the one a reference reaches, and a label that two modules
// define is no address at all. Names are read as the assembler reads them: either case, six
// characters significant.
TEST(FirmwareTestTest, NamesFromTheLinkersSymbolFile) {
  std::map<std::string, std::string> files = rom_files();
  files["fw/rom.sym"] = "F000 T ADD8\nF002 t REPEAT\nF005 t ADD8\nF005 t REPEAT\n";
  files["fw/t.test"] =
      "load rom.hex\nsymbols rom.sym\ntest \"t\"\n  set A 1\n  set B 2\n  call add8\n"
      "  expect A 3\n";
  EXPECT_EQ(run_sim(files, {"--test", "fw/t.test"}).out,
            "fw/t.test:3: passed: t\n1 passed, 0 failed\n");

  files["fw/t.test"] = "symbols rom.sym\ntest \"t\"\n  call Repeats\n";
  const SimRun ambiguous = run_sim(files, {"--test", "fw/t.test"});
  EXPECT_EQ(ambiguous.status, 1);
  EXPECT_EQ(ambiguous.err,
            "fw/t.test:3: error: 'Repeats' is a label of several modules; name a global symbol\n");
}

TEST(FirmwareTestTest, BadTestFilesAreErrorsWithTheirLines) {
  const std::string head = "load rom.hex\nsymbols rom.sym\ntest \"t\"\n";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {head + "  call NOPE\n", "fw/t.test:4: error: unknown symbol 'NOPE'"},
      {head + "  expect [NOPE] 1\n", "fw/t.test:4: error: unknown symbol 'NOPE'"},
      {"test \"t\"\n  call ADD8\n",
       "fw/t.test:2: error: unknown symbol 'ADD8' (no symbol file loaded)"},
      {head + "  poke A 1\n", "fw/t.test:4: error: unknown statement 'poke'"},
      {head + "  set states 1\n", "fw/t.test:4: error: the states cannot be set"},
      {head + "  set C 2\n", "fw/t.test:4: error: invalid value '2'"},
      {head + "  expect A ~ 1\n", "fw/t.test:4: error: unknown comparison '~'"},
      {head + "  set Q 1\n", "fw/t.test:4: error: unknown place 'Q'"},
      {head + "  set word A 1\n", "fw/t.test:4: error: 'word' takes a memory place, as [>3000]"},
      {"  set A 1\n", "fw/t.test:1: error: 'set' before the first test"},
      {"load rom.hex\n", "fw/t.test:1: error: no test case in the file"},
      {"load none.hex\ntest \"t\"\n",
       "fw/t.test:1: error: cannot open 'fw/none.hex': No such file or directory"},
      {"load none.bin@F000\n",
       "fw/t.test:1: error: cannot open 'fw/none.bin': No such file or directory"},
      {"load rom.hex\nsymbols none.sym\n",
       "fw/t.test:2: error: cannot open 'fw/none.sym': No such file or directory"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> files = rom_files();
    files["fw/t.test"] = c.text;
    const SimRun run = run_sim(files, {"--test", "fw/t.test"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.error + "\n");
  }
  const SimRun missing = run_sim({}, {"--test", "none.test"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "none.test: error: cannot open: No such file or directory\n");
}

}  // namespace
}  // namespace kora::sim
