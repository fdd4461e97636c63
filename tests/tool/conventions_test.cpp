// The conventions every program keeps: --help and --version on standard output with status
// 0 (--version with nothing on standard error), whatever else the command line holds, and "--"
// before a file whose name looks like an option. Each program's own options are tested with the
// program.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dump/dump_run.h"
#include "link/link_support.h"
#include "lsp/command_line.h"
#include "sim/sim_run.h"
#include "support/assembly_run.h"
#include "tool/version.h"

namespace kora::testing {
namespace {

struct ProgramOutput {
  int status;
  std::string out;
  std::string err;
};

using Files = std::map<std::string, std::string>;

struct Program {
  const char* name;
  std::function<ProgramOutput(const Files&, const std::vector<std::string>&)> run;
  std::string version;  // the --version line
  std::string help;     // how the --help text begins
  std::string banner;   // what the program writes on standard error before its help
};

std::vector<Program> programs() {
  return {
      {"kora",
       [](const Files& files, const std::vector<std::string>& args) {
         const AssemblyRun run = run_kora(files, args);
         return ProgramOutput{run.status, run.out, run.err};
       },
       "KORA " + std::string(kVersion) + "\n", "Options:\n", kBanner},
      {"kora-link",
       [](const Files& files, const std::vector<std::string>& args) {
         const link::testing::LinkRun run = link::testing::link(files, args);
         return ProgramOutput{run.status, run.out, run.err};
       },
       "kora-link (KORA) " + std::string(kVersion) + "\n", "Usage: kora-link ", ""},
      {"kora-dump",
       [](const Files& files, const std::vector<std::string>& args) {
         const DumpRun run = run_dump(files, args);
         return ProgramOutput{run.status, run.out, run.err};
       },
       "kora-dump (KORA) " + std::string(kVersion) + "\n", "Usage: kora-dump ", ""},
      {"kora-sim",
       [](const Files& files, const std::vector<std::string>& args) {
         const sim::testing::SimRun run = sim::testing::run_sim(files, args);
         return ProgramOutput{run.status, run.out, run.err};
       },
       "kora-sim (KORA) " + std::string(kVersion) + "\n", "Usage: kora-sim ", ""},
      {"kora-lsp",
       [](const Files& files, const std::vector<std::string>& args) {
         MemoryFileSystem memory;
         memory.files.insert(files.begin(), files.end());
         memory.files["stdin"] = "";
         ProgramOutput output{0, "", ""};
         {
           StringOutputStream out(output.out);
           StringOutputStream err(output.err);
           output.status = lsp::run_kora_lsp(args, memory, *memory.open_read("stdin"), out, err);
         }
         return output;
       },
       "kora-lsp (KORA) " + std::string(kVersion) + "\n", "Usage: kora-lsp ", ""},
  };
}

TEST(Conventions, HelpAndVersionOnStandardOutput) {
  for (const Program& program : programs()) {
    SCOPED_TRACE(program.name);
    const ProgramOutput version = program.run({}, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.version);
    EXPECT_EQ(version.err, "");
    const ProgramOutput help = program.run({}, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(program.help, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, program.banner);
  }
}

TEST(Conventions, DoubleDashBeforeAFileNamedLikeAnOption) {
  const Files sources = {{"-x.asm", " BYTE 1\n"}};
  const AssemblyRun assembled = run_kora(sources, {"--", "-x.asm"});
  EXPECT_EQ(assembled.status, 0) << assembled.err;
  const std::string object = assembled.file("-x.mpo");
  ASSERT_NE(object, "");

  const link::testing::LinkRun linked =
      link::testing::link({{"-x.mpo", object}}, {"-o", "x.bin", "--", "-x.mpo"});
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(linked.file("x.bin"), std::string(1, '\1'));

  const DumpRun checked = run_dump({{"-x.mpo", object}}, {"--check", "--", "-x.mpo"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.err, "");

  const sim::testing::SimRun ran = sim::testing::run_sim({{"-x.bin", linked.file("x.bin")}},
                                                         {"-q", "--steps=0", "--", "-x.bin@F000"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
}

}  // namespace
}  // namespace kora::testing
