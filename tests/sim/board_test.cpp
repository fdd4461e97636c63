// Boards: the devices of a board file seen by small programs, each run as a firmware test
// on its board, and the board files and images a board refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_support.h"
#include "sim_run.h"

namespace kora::sim {
namespace {

using testing::run_sim;
using testing::SimRun;

const std::string kRom = "[[memory]]\nkind = \"rom\"\nfirst = 0xF000\nlast = 0xFFFF\n";
const std::string kPrinter =
    "[[write_only]]\nname = \"printer\"\nfirst = 0x8000\nlast = 0x80FF\nbusy_states = 100\n"
    "ready_pin = 3\n";

// The program at >F002 from reset; it ends by BR @DONE, at >F000.
std::map<std::string, std::string> program_files(const std::string& board, const std::string& body,
                                                 const std::string& steps) {
  std::map<std::string, std::string> files = link::testing::assemble_modules(
      {{"prog.asm", "       AORG >F000\nDONE   JMP  DONE\n" + body +
                        "       AORG >FFFE\n       DATA >F002\n       END\n"}});
  files["board.toml"] = board;
  files["keys.txt"] = "ABC";
  files["t.test"] = "board board.toml\nload prog.mpo\ntest \"case\"\n  run until >F000\n" + steps;
  return files;
}

TEST(BoardTest, DevicesAsProgramsSeeThem) {
  struct Case {
    const char* name;
    std::string board;
    std::string body;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {"ROM keeps its bytes, empty memory reads >FF",
       kRom + "[[memory]]\nkind = \"ram\"\nfirst = 0x2000\nlast = 0x20FF\n",
       "       MOV  %>5A,A\n"
       "       STA  @>2000\n"
       "       STA  @>F100\n"
       "       STA  @>3000\n"
       "       LDA  @>3000\n"
       "       BR   @DONE\n",
       "  expect [>2000] >5A\n  expect [>F100] >00\n  expect [>3000] >FF\n  expect A >FF\n"},
      {"switches read their value, a latch what was written",
       "[[switches]]\nport = 4\nvalue = 0x5A\n[[latch]]\nport = 6\nvalue = 0x33\n",
       "       MOVP P4,A\n"
       "       MOV  A,R10\n"
       "       MOVP P6,A\n"
       "       MOV  A,R11\n"
       "       MOVP %>11,P4\n"
       "       MOVP %>77,P6\n"
       "       MOVP P4,A\n"
       "       MOV  A,R12\n"
       "       MOVP P6,A\n"
       "       MOV  A,R13\n"
       "       BR   @DONE\n",
       "  expect R10 >5A\n  expect R11 >33\n  expect R12 >5A\n  expect R13 >77\n"},
      // Enabled at t, the first character comes at t + 100: the sixth poll (19 states each,
      // its BTJZP 10 states in) is the first to start after it.
      {"serial input is paced and comes only while the receiver is on",
       "[serial]\ninput_file = \"keys.txt\"\nstates_per_character = 100\n",
       "       MOV  %50,B\n"
       "OFF    DJNZ B,OFF\n"
       "       MOVP P17,A\n"
       "       MOV  A,R10\n"
       "       MOVP %>04,P21\n"
       "       CLR  B\n"
       "WAIT   INC  B\n"
       "       BTJZP %>02,P17,WAIT\n"
       "       MOVP P22,A\n"
       "       MOV  A,R11\n"
       "       MOV  B,R12\n"
       "       MOV  %50,B\n"
       "LATE   DJNZ B,LATE\n"
       "       MOVP P17,A\n"
       "       MOV  A,R13\n"
       "       MOVP P22,A\n"
       "       MOV  A,R14\n"
       "       MOVP %>14,P21\n"
       "       MOVP P17,A\n"
       "       MOV  A,R15\n"
       "       BR   @DONE\n",
       "  expect R10 >05\n  expect R11 >41\n  expect R12 6\n  expect R13 >17\n"
       "  expect R14 >43\n  expect R15 >05\n  expect [>0110] >02\n"},
      {"XOFF holds the input until XON, neither shown",
       "[serial]\ninput = \"AB\"\nstates_per_character = 100\nxon_xoff = true\n",
       "       MOVP %>05,P21\n"
       "       MOVP %>13,P23\n"
       "       MOV  %50,B\n"
       "HOLD   DJNZ B,HOLD\n"
       "       MOVP P17,A\n"
       "       MOV  A,R10\n"
       "       MOVP %>11,P23\n"
       "WAIT   BTJZP %>02,P17,WAIT\n"
       "       MOVP P22,A\n"
       "       MOV  A,R11\n"
       "       BR   @DONE\n",
       "  expect R10 >05\n  expect R11 >41\n  expect serial \"\"\n"},
      {"a character sent with the transmitter off waits for it", "[serial]\n",
       "       MOVP %>4F,P23\n"
       "       MOVP P17,A\n"
       "       MOV  A,R10\n"
       "       MOVP %>01,P21\n"
       "       MOVP P17,A\n"
       "       MOV  A,R11\n"
       "       BR   @DONE\n",
       "  expect R10 >00\n  expect R11 >05\n  expect serial \"O\"\n"},
      {"input follows its prompt", "[serial]\nstates_per_character = 10\nafter = [\"? \", \"Y\"]\n",
       "       MOVP %>05,P21\n"
       "       MOVP %>3F,P23\n"
       "       MOV  %50,B\n"
       "HOLD   DJNZ B,HOLD\n"
       "       MOVP P17,A\n"
       "       MOV  A,R10\n"
       "       MOVP %>20,P23\n"
       "WAIT   BTJZP %>02,P17,WAIT\n"
       "       MOVP P22,A\n"
       "       MOV  A,R11\n"
       "       BR   @DONE\n",
       "  expect R10 >05\n  expect R11 >59\n  expect serial \"? \"\n"},
      {"a character received wakes the idle core through INT4",
       "[serial]\ninput = \"K\"\nstates_per_character = 100\n",
       "       MOVP %>04,P21\n"
       "       MOVP %>01,P16\n"
       "       EINT\n"
       "       IDLE\n"
       "       BR   @DONE\n"
       "RX     MOVP P22,A\n"
       "       MOV  A,R10\n"
       "       RETI\n"
       "       AORG >FFF6\n"
       "       DATA RX\n",
       "  expect R10 >4B\n  expect [>0110] >01\n"},
      // Busy from state 11 to 111: the sixth poll is the first to see the ready line.
      {"a write-only device takes codes and is busy for a while", kRom + kPrinter,
       "       STA  @>8041\n"
       "       CLR  B\n"
       "WAIT   INC  B\n"
       "       BTJZP %>20,P0,WAIT\n"
       "       MOV  B,R10\n"
       "       LDA  @>8000\n"
       "       MOV  A,R11\n"
       "       STA  @>8042\n"
       "       BR   @DONE\n",
       "  expect R10 6\n  expect R11 >FF\n  expect device printer >41 >42\n"},
      {"the ready line wakes the idle core through INT3", kRom + kPrinter,
       "       STA  @>8007\n"
       "       MOVP %>10,P0\n"
       "       EINT\n"
       "       IDLE\n"
       "       BR   @DONE\n"
       "READY  MOVP %>00,P0\n"
       "       MOV  %>99,R10\n"
       "       RETI\n"
       "       AORG >FFF8\n"
       "       DATA READY\n",
       "  expect R10 >99\n  expect device printer >07\n"},
      {"interrupt pins held active and inactive",
       "[[pin]]\ninterrupt = 1\nactive = true\n[[pin]]\ninterrupt = 3\nactive = false\n",
       "       MOVP P0,A\n"
       "       MOV  A,R10\n"
       "       MOVP %>01,P0\n"
       "       EINT\n"
       "       BR   @DONE\n"
       "PIN1   MOVP %>00,P0\n"
       "       MOV  %>77,R11\n"
       "       RETI\n"
       "       AORG >FFFC\n"
       "       DATA PIN1\n",
       "  expect R10 >02\n  expect R11 >77\n"},
  };
  for (const Case& c : cases) {
    const SimRun run = run_sim(program_files(c.board, c.body, c.steps), {"--test", "t.test"});
    EXPECT_EQ(run.out, "t.test:3: passed: case\n1 passed, 0 failed\n") << c.name;
    EXPECT_EQ(run.err, "") << c.name;
  }
}

TEST(BoardTest, FirmwareTestsSeeTheSerialOutputAndTheCodes) {
  std::map<std::string, std::string> files = program_files("[serial]\n" + kPrinter,
                                                           "       MOVP %>01,P21\n"
                                                           "       MOVP %>4F,P23\n"
                                                           "       MOVP %>4B,P23\n"
                                                           "       STA  @>8003\n"
                                                           "       BR   @DONE\n",
                                                           "  expect serial \"OK\"  # as sent\n"
                                                           "test \"wrong output\"\n"
                                                           "  run until >F000\n"
                                                           "  expect serial \"OK\\r\\n\"\n"
                                                           "test \"wrong codes\"\n"
                                                           "  run until >F000\n"
                                                           "  expect device printer\n"
                                                           "test \"input given by the test\"\n"
                                                           "  set serial \"Q\"\n"
                                                           "  expect serial \"\"\n");
  const SimRun run = run_sim(files, {"--test", "t.test"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "t.test:3: passed: case\n"
            "t.test:8: error: expected serial \"OK\\x0D\\x0A\", got \"OK\"\n"
            "t.test:11: error: expected device printer no codes, got >03\n"
            "t.test:12: passed: input given by the test\n"
            "2 passed, 2 failed\n");

  struct Case {
    std::string board;
    std::string line;
    std::string error;
  };
  const std::vector<Case> errors = {
      {kRom, "  expect serial \"OK\"", "t.test:5: error: the board has no serial port"},
      {kPrinter, "  expect device plotter >01",
       "t.test:5: error: the board has no device 'plotter'"},
      {"[serial]\n", "  set serial \"OK", "t.test:5: error: the text has no closing quote"},
      {"[serial]\n", "  set serial \"\\q\"", "t.test:5: error: unknown escape in the text"},
  };
  for (const Case& c : errors) {
    files["board.toml"] = c.board;
    files["t.test"] =
        "board board.toml\nload prog.mpo\ntest \"case\"\n  run until >F000\n" + c.line;
    const SimRun refused = run_sim(files, {"--test", "t.test"});
    EXPECT_EQ(refused.status, 1) << c.line;
    EXPECT_EQ(refused.err, c.error + "\n");
    EXPECT_EQ(refused.out, "");
  }
}

TEST(BoardTest, BadBoardFilesAreRefusedWithTheirLines) {
  struct Case {
    std::string board;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"[[memory]]\nkind = \"rom\"\nfirst = 0xF000\nlast = 0xFFFF\n[timer]\n",
       "board.toml:5: error: unknown device 'timer'"},
      {"[serial]\nspeed = 9600\n", "board.toml:2: error: unknown key 'speed' in [serial]"},
      {kRom + "[[memory]]\nkind = \"ram\"\nfirst = 0xE000\nlast = 0xF000\n",
       "board.toml:5: error: the range >E000->F000 overlaps the one on line 1"},
      {kRom + "[[write_only]]\nname = \"p\"\nfirst = 0xFF00\nlast = 0xFF0F\n",
       "board.toml:5: error: the range >FF00->FF0F overlaps the one on line 1"},
      {"[[memory]]\nkind = \"eprom\"\nfirst = 0xF000\nlast = 0xFFFF\n",
       "board.toml:2: error: unknown memory kind 'eprom'; give rom, ram or none"},
      {"[[memory]]\nkind = \"ram\"\nfirst = 0x0100\nlast = 0x01FF\n",
       "board.toml:3: error: first in [[memory]] must be an integer from 0x0200 to 0xFFFF"},
      {"[[switches]]\nport = 17\n[serial]\n",
       "board.toml:3: error: P17 is already taken by [[switches]]"},
      {"[[latch]]\nport = 16\n", "board.toml:2: error: P16 is the core's interrupt control"},
      {"[[pin]]\ninterrupt = 3\nactive = true\n" + kPrinter,
       "board.toml:9: error: INT3 is already driven"},
      {"[[write_only]]\nname = \"line printer\"\nfirst = 0x8000\nlast = 0x8000\n",
       "board.toml:2: error: a device's name is one word"},
      {"[serial]\ninput_file = \"keys.txt\"\n",
       "board.toml:2: error: cannot open keys.txt: No such file or directory"},
      {"[serial\n", "board.toml:1: error: "},
  };
  const std::map<std::string, std::string> image = {{"v.bin", std::string("\xF0\x00", 2)}};
  for (const Case& c : cases) {
    std::map<std::string, std::string> files = image;
    files["board.toml"] = c.board;
    const SimRun run = run_sim(files, {"--board", "board.toml", "v.bin@FFFE"});
    EXPECT_EQ(run.status, 1) << c.board;
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error) << c.board;
    EXPECT_EQ(run.out, "");
  }
  const SimRun missing = run_sim(image, {"--board", "none.toml", "v.bin@FFFE"});
  EXPECT_EQ(missing.err, "none.toml: error: cannot open: No such file or directory\n");
}

TEST(BoardTest, ImagesLieInTheBoardsMemory) {
  const std::map<std::string, std::string> files = {
      {"board.toml", kRom + kPrinter},
      {"code.bin", std::string("\x01", 1)},
      {"v.bin", std::string("\xF0\x00", 2)},
  };
  const SimRun runs = run_sim(files, {"--board", "board.toml", "code.bin@F000", "v.bin@FFFE"});
  EXPECT_EQ(runs.status, kStatusIdleForever) << runs.err;
  EXPECT_EQ(runs.out,
            "idle with nothing to wake the core at >F001: 1 instruction, 6 states, A=00 B=00 "
            "SP=01 ST=00\n"
            "device printer: no codes\n");
  for (const char* place : {"code.bin@2000", "code.bin@8010"}) {
    const SimRun refused = run_sim(files, {"--board", "board.toml", place, "v.bin@FFFE"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string("code.bin: error: address >") + (place + 9) +
                               " lies outside the board's memory\n");
  }
}

}  // namespace
}  // namespace kora::sim
