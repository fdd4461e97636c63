// The kora-dump command line: modes, usage errors and exit statuses.
#include <gtest/gtest.h>

#include "dump_run.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

TEST(CommandLine, HelpGoesToStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    const DumpRun run = run_dump({}, {option});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(starts_with(run.out, "Usage: kora-dump [--check | --disassemble] FILE...\n"));
    EXPECT_EQ(run.err, "");
  }
}

struct UsageCase {
  std::vector<std::string> args;
  const char* message;
};

TEST(CommandLine, UsageErrorsExitWithTwo) {
  const UsageCase cases[] = {
      {{}, "kora-dump: no object file named\n"},
      {{"--check"}, "kora-dump: no object file named\n"},
      {{"-x", "t.mpo"}, "kora-dump: unknown option '-x'\n"},
      {{"--dump", "t.mpo"}, "kora-dump: unknown option '--dump'\n"},
      {{"-c", "-d", "t.mpo"}, "kora-dump: --check and --disassemble exclude each other\n"},
      {{"-d", "t.mpo", "t.mpo"}, "kora-dump: --disassemble takes one object file\n"},
      {{"--color=yes", "t.mpo"},
       "kora-dump: invalid value 'yes' for --color; give auto, always or never\n"},
      {{"t.mpo", "--color"}, "kora-dump: option '--color' needs a value\n"},
  };
  for (const UsageCase& c : cases) {
    const DumpRun run = run_dump({{"t.mpo", assemble("").file("t.mpo")}}, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_TRUE(starts_with(run.err, std::string(c.message) + "Usage: kora-dump")) << run.err;
  }
}

// A problem's line in colour as --color and standard error decide; the dump itself never.
TEST(CommandLine, ProblemsInColour) {
  const Surroundings terminal = {true, {{"TERM", "xterm"}}};
  const Surroundings no_colour = {true, {{"TERM", "xterm"}, {"NO_COLOR", "1"}}};
  struct Case {
    std::vector<std::string> options;
    Surroundings surroundings;
    bool coloured;
  };
  const Case cases[] = {
      {{"--color=always"}, {}, true},
      {{"--color", "never"}, terminal, false},
      {{}, terminal, true},
      {{"--color=auto"}, no_colour, false},
  };
  const std::map<std::string, std::string> files = {{"bad.mpo", "garbage\n"},
                                                    {"t.mpo", assemble(" NOP\n").file("t.mpo")}};
  const DumpRun plain = run_dump(files, {"-c", "bad.mpo", "t.mpo", "none.mpo"});
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-c", "bad.mpo", "t.mpo", "none.mpo"});
    const DumpRun run = run_dump(files, args, c.surroundings);
    const std::string what = ::testing::PrintToString(c.options);
    EXPECT_EQ(run.status, 1) << what;
    if (!c.coloured) {
      EXPECT_EQ(run.err, plain.err) << what;
      continue;
    }
    EXPECT_TRUE(starts_with(run.err,
                            "\x1b[01m\x1b[Kbad.mpo:1:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: "
                            "\x1b[m\x1b[Kunknown field tag 'g' in column 1\n"))
        << what << run.err;
    EXPECT_TRUE(
        run.err.ends_with("\x1b[01m\x1b[Knone.mpo:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: "
                          "\x1b[m\x1b[Kcannot read the file\n"))
        << what << run.err;
  }
  // A dump's text is the same in colour.
  const DumpRun dump = run_dump(files, {"--color=always", "t.mpo"});
  EXPECT_EQ(dump.out, run_dump(files, {"t.mpo"}).out);
}

TEST(CommandLine, OptionsMayFollowTheFilesAndRepeat) {
  const std::map<std::string, std::string> files = {{"t.mpo", assemble(" NOP\n").file("t.mpo")},
                                                    {"-c", assemble("").file("t.mpo")}};
  EXPECT_EQ(run_dump(files, {"t.mpo", "--check", "-c"}).status, 0);
  EXPECT_EQ(run_dump(files, {"t.mpo", "--check", "-c"}).out, "");
  // After --, a name that looks like an option is a file.
  const DumpRun dump = run_dump(files, {"--", "-c"});
  EXPECT_EQ(dump.status, 0);
  EXPECT_TRUE(starts_with(dump.out, "-c\n\nModule NO$IDT\n")) << dump.out;
  const DumpRun disassembly = run_dump(files, {"t.mpo", "-d"});
  EXPECT_EQ(disassembly.status, 0);
  EXPECT_NE(disassembly.out.find("       NOP                      0000 00\n"), std::string::npos)
      << disassembly.out;
}

}  // namespace
}  // namespace kora::testing
