// The options a build loop runs kora with: --werror fails a source with warnings, --quiet
// keeps standard error for what matters.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

const std::string kWarning = " BYTE 300\n";  // Value truncated
const std::string kError = " MOVE\n";        // Invalid opcode

struct StreamCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  int status;
  std::string err;
};

// Exit status and standard error under --werror and --quiet; the listing and the object
// file are those of the same run without them.
TEST(BuildLoopOptions, WerrorAndQuiet) {
  const StreamCase cases[] = {
      {"a warning alone passes",
       {"t"},
       {{"t.asm", kWarning}},
       0,
       kBanner + "t.asm\nAssembly complete 0 Errors 1 Warnings\n"},
      {"--werror: a warning fails the source",
       {"--werror", "t"},
       {{"t.asm", kWarning}},
       1,
       kBanner + "t.asm\nAssembly complete 0 Errors 1 Warnings\n"},
      {"--werror says so in the gnu stream",
       {"--werror", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning + kError}},
       1,
       kBanner + "t.asm\nt.asm:1: warning: Value truncated\nt.asm:2: error: Invalid opcode\n" +
           "Assembly complete 1 Errors 1 Warnings\nt.asm: error: warnings treated as errors\n"},
      {"--werror without warnings",
       {"--werror", "t"},
       {{"t.asm", " NOP\n"}},
       0,
       kBanner + "t.asm\n" + kClean},
      {"--quiet: nothing for a clean source", {"--quiet", "t"}, {{"t.asm", " NOP\n"}}, 0, ""},
      {"--quiet: the warnings of the gnu stream still print",
       {"--quiet", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning}},
       0,
       "t.asm:1: warning: Value truncated\n"},
      {"--quiet: a failed source is named with its summary",
       {"--quiet", "a", "b", "c"},
       {{"a.asm", " NOP\n"}, {"b.asm", kError}, {"c.asm", kWarning}},
       1,
       "b.asm\nAssembly complete 1 Errors 0 Warnings\n"},
      {"--quiet --werror: a warning fails",
       {"--quiet", "--werror", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning}},
       1,
       "t.asm:1: warning: Value truncated\nt.asm\nAssembly complete 0 Errors 1 Warnings\n"
       "t.asm: error: warnings treated as errors\n"},
      {"--quiet: no banner before an illegal option",
       {"--quiet", "-q", "t"},
       {{"t.asm", " NOP\n"}},
       1,
       "KORA: illegal option q\n" + kUsage},
      {"--quiet: fatal errors still print",
       {"--quiet", "t"},
       {{"t.asm", " COPY none\n"}},
       1,
       "File: NONE\n" + kAbnormal},
  };
  for (const StreamCase& c : cases) {
    const AssemblyRun run = run_kora(c.files, c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    std::vector<std::string> plain_args;
    for (const std::string& arg : c.args) {
      if (arg != "--werror" && arg != "--quiet") plain_args.push_back(arg);
    }
    const AssemblyRun plain = run_kora(c.files, plain_args);
    EXPECT_EQ(run.out, plain.out) << c.name;
    EXPECT_EQ(run.files.files, plain.files.files) << c.name;
  }
}

}  // namespace
}  // namespace kora::testing
