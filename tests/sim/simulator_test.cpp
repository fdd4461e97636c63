#include "sim/simulator.h"

#include <gtest/gtest.h>

#include "link/image.h"
#include "link/image_writers.h"
#include "link/link_support.h"
#include "sim/images.h"
#include "sim_run.h"

namespace kora::sim {
namespace {

using testing::run_sim;
using testing::SimRun;

// MOV %>3A,B; INC B; IDLE at >F000, with the reset vector to it.
link::Image program_image() {
  link::Image image;
  const std::uint8_t code[] = {0x52, 0x3A, 0xC3, 0x01};
  for (std::uint16_t i = 0; i < 4; ++i)
    image.put(static_cast<std::uint16_t>(0xF000 + i), code[i], 0, 1);
  image.put(0xFFFE, 0xF0, 0, 1);
  image.put(0xFFFF, 0x00, 0, 1);
  return image;
}

const std::string kIdleSummary =
    "idle with nothing to wake the core at >F004: 3 instructions, 18 states, A=00 B=3B SP=01 "
    "ST=00\n";

TEST(SimulatorTest, RunsImagesAsTheLinkerWritesThem) {
  const link::Image image = program_image();
  for (const std::string& text : {link::intel_hex(image, {}), link::s_records(image, {"PROG"})}) {
    const SimRun run = run_sim({{"rom", text}}, {"rom"});
    EXPECT_EQ(run.status, kStatusIdleForever) << run.err;
    EXPECT_EQ(run.out, kIdleSummary);
    EXPECT_EQ(run.err, "");
  }
}

TEST(SimulatorTest, RunsRawBinariesAtTheirAddresses) {
  const SimRun run = run_sim({{"code.bin", std::string("\x52\x3A\xC3\x01", 4)},
                              {"vector.bin", std::string("\xF0\x00", 2)}},
                             {"code.bin@F000", "vector.bin@>FFFE"});
  EXPECT_EQ(run.status, kStatusIdleForever) << run.err;
  EXPECT_EQ(run.out, kIdleSummary);
}

// Relocatable modules go where the linker puts them with the same --base, their
// references resolved.
TEST(SimulatorTest, PlacesObjectFilesAsTheLinkerDoes) {
  const link::testing::Files objects = link::testing::assemble_modules({
      {"a.asm",
       "       DEF  MAIN\n       REF  TWICE\nMAIN   MOV  %>21,B\n"
       "       CALL @TWICE\n       IDLE\n       AORG >FFFE\n       DATA MAIN\n       END\n"},
      {"b.asm", "       DEF  TWICE\nTWICE  ADD  B,B\n       RETS\n       END\n"},
  });
  const SimRun run = run_sim(objects, {"--base", ">F000", "a.mpo", "b.mpo"});
  EXPECT_EQ(run.status, kStatusIdleForever) << run.err;
  // MAIN at >F000 (6 bytes), TWICE at >F006: MOV 7, CALL 14, ADD 8, RETS 7, IDLE 6.
  EXPECT_EQ(run.out,
            "idle with nothing to wake the core at >F006: 5 instructions, 42 states, A=00 B=42 "
            "SP=01 ST=00\n");
}

TEST(SimulatorTest, StopsWhereAsked) {
  const std::map<std::string, std::string> files = {
      {"rom.hex", link::intel_hex(program_image(), {})}};
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {{"--steps", "1"}, "steps done at >F002: 1 instruction, 7 states, A=00 B=3A SP=01 ST=00"},
      {{"--until", "F003", "--until=F002"},
       "stop address reached at >F002: 1 instruction, 7 states, A=00 B=3A SP=01 ST=00"},
      {{"--max-cycles", "7"},
       "state limit reached at >F002: 1 instruction, 7 states, A=00 B=3A SP=01 ST=00"},
      {{"--start", "F002", "--set", "B=7F", "--set", "ST=FF", "--set=sp=40"},
       "idle with nothing to wake the core at >F004: 2 instructions, 11 states, A=00 B=80 SP=40 "
       "ST=50"},
      {{"--start", "0xF003", "--set", "R0=3F"},
       "idle with nothing to wake the core at >F004: 1 instruction, 6 states, A=3F B=00 SP=01 "
       "ST=00"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("rom.hex");
    const SimRun run = run_sim(files, args);
    EXPECT_EQ(run.out, c.summary + "\n") << c.args[0];
    EXPECT_EQ(run.err, "");
  }
  const SimRun quiet = run_sim(files, {"-q", "rom.hex"});
  EXPECT_EQ(quiet.status, kStatusIdleForever);
  EXPECT_EQ(quiet.out, "");
}

TEST(SimulatorTest, UndefinedOpcodeStopsWithItsAddress) {
  link::Image image = program_image();
  image.put(0xF002, 0x8F, 0, 1);
  const std::map<std::string, std::string> files = {{"rom.hex", link::intel_hex(image, {})}};
  const SimRun stops = run_sim(files, {"-q", "rom.hex"});
  EXPECT_EQ(stops.status, kStatusUndefined);
  EXPECT_EQ(stops.out, "");
  EXPECT_EQ(stops.err, "kora-sim: error: undefined opcode >8F at >F002\n");

  const SimRun passes = run_sim(files, {"--undefined-as-nop", "rom.hex"});
  EXPECT_EQ(passes.status, kStatusIdleForever);
  EXPECT_EQ(passes.out,
            "idle with nothing to wake the core at >F004: 3 instructions, 18 states, A=00 B=3A "
            "SP=01 ST=00\n");
}

// A runaway loop ends at the default state limit.
TEST(SimulatorTest, RunawayEndsAtTheDefaultLimit) {
  const SimRun run = run_sim({{"loop.bin", std::string("\xE0\xFE", 2)}, {"v.bin", "\xF0\x00"}},
                             {"loop.bin@F000", "v.bin@FFFE"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "state limit reached at >F000: 14285715 instructions, 100000005 states, "
            "A=00 B=00 SP=01 ST=00\n");
}

TEST(SimulatorTest, BadImagesAreErrorsWithTheirFileAndLine) {
  const std::string hex = link::intel_hex(program_image(), {});
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string error;
  };
  std::string bad_sum = hex;
  bad_sum[bad_sum.find('\n') - 1] = '0';
  const std::vector<Case> cases = {
      {{}, {"missing.hex"}, "missing.hex: error: cannot open: No such file or directory\n"},
      // An endless input (/dev/zero) ends at the limit instead of filling the memory.
      {{{"big.bin", std::string(kLargestInputFile + 1, '\0')}},
       {"big.bin@F000"},
       "big.bin: error: cannot open: larger than 16777216 bytes\n"},
      {{{"a.hex", hex}, {"b.bin", "x"}},
       {"a.hex", "b.bin@F003"},
       "b.bin: error: byte >F003 is already loaded from a.hex\n"},
      {{{"b.bin", "xy"}},
       {"b.bin@F000", "b.bin@F001"},
       "b.bin: error: byte >F001 is already loaded from b.bin\n"},
      {{{"a.hex", ":01F00000AA65\n:01F00000AA65\n:00000001FF\n"}},
       {"a.hex"},
       "a.hex:2: error: byte >F000 is already loaded\n"},
      {{{"b.bin", "xy"}},
       {"b.bin@01FF"},
       "b.bin: error: address >01FF lies outside the board's memory\n"},
      {{{"b.bin", "xy"}}, {"b.bin@FFFF"}, "b.bin: error: the image runs past >FFFF\n"},
      {{{"a.hex", bad_sum}}, {"a.hex"}, "a.hex:1: error: checksum mismatch\n"},
      {{{"a.hex", ":03F000\n"}}, {"a.hex"}, "a.hex:1: error: malformed Intel HEX record\n"},
      {{{"a.hex", ":01F000000G65\n:00000001FF\n"}},
       {"a.hex"},
       "a.hex:1: error: malformed Intel HEX record\n"},
      {{{"a.hex", ":01F00000+A65\n:00000001FF\n"}},
       {"a.hex"},
       "a.hex:1: error: malformed Intel HEX record\n"},
      // Digits of either case.
      {{{"a.hex", ":01f00000aa65\n:00000001ff\n"}}, {"--steps=1", "a.hex"}, ""},
      {{{"a.hex", ":00000001FF"}}, {"--steps=1", "a.hex"}, ""},
      {{{"a.hex", ":00000002FE\n"}},
       {"a.hex"},
       "a.hex:1: error: record type 02 is not supported\n"},
      {{{"a.hex", ":0100000000FF\n"}}, {"a.hex"}, "a.hex: error: no end record\n"},
      {{{"a.s19", "S00600004844521B\nS20800000000000000F7\n"}},
       {"a.s19"},
       "a.s19:2: error: S2 records are not supported\n"},
      {{{"a.s19", "S1030000FC\nS1030000\n"}}, {"a.s19"}, "a.s19:2: error: malformed S-record\n"},
  };
  for (const Case& c : cases) {
    const SimRun run = run_sim(c.files, c.args);
    EXPECT_EQ(run.err, c.error) << c.args[0];
    EXPECT_EQ(run.status, c.error.empty() ? 0 : 1) << c.args[0];
  }
}

TEST(SimulatorTest, UsageErrorsHelpAndVersion) {
  const std::string usage = "Usage: kora-sim [options] IMAGE... (kora-sim --help for more)\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "no image to run"},
      {{"--bogus", "a.hex"}, "unknown option '--bogus'"},
      {{"--steps", "ten", "a.hex"}, "invalid value 'ten' for --steps; give a decimal count"},
      {{"--start", "10000", "a.hex"},
       "invalid value '10000' for --start; give an address in hex, as F000"},
      {{"--set", "Q=1", "a.hex"},
       "invalid value 'Q=1' for --set; give REGISTER=HEX, as R5=3F, A=00, SP=7F or ST=80"},
      {{"--set", "R256=1", "a.hex"},
       "invalid value 'R256=1' for --set; give REGISTER=HEX, as R5=3F, A=00, SP=7F or ST=80"},
      {{"--registers", "128", "--set", "R200=1", "a.hex"},
       "--set R200: a part with 128 registers has R0 to R127"},
      {{"--quiet=1", "a.hex"}, "option '--quiet' takes no value"},
      {{"a.hex", "--until"}, "option '--until' needs a value"},
      {{"--watch", "20FF-2000", "a.hex"},
       "invalid value '20FF-2000' for --watch; give LO-HI in hex, as 2000-20FF"},
      {{"--trace-file=", "a.hex"}, "option '--trace-file' needs a file name"},
      {{"--board", "b.toml", "--test", "t.test"}, "--test takes its board from the test file"},
      {{"--test", "t.test", "--trace"}, "--trace does not go with --test"},
      {{"--symbols", "rom.sym", "--test", "t.test"}, "--symbols does not go with --test"},
  };
  for (const Case& c : cases) {
    const SimRun run = run_sim({}, c.args);
    EXPECT_EQ(run.status, kStatusUsage);
    EXPECT_EQ(run.err, "kora-sim: error: " + c.error + "\n" + usage);
  }
  const SimRun help = run_sim({}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kora-sim [options] IMAGE...\n", 0), 0u);
  EXPECT_EQ(run_sim({}, {"--version"}).out, "kora-sim (KORA) PC 4.0\n");
}

}  // namespace
}  // namespace kora::sim
