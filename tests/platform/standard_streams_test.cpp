// The programs with a standard output that cannot be written: a full device or a pipe
// whose reader has gone. Each ends with status 1 and says so on standard error; a closed
// pipe is not a signal that ends the program silently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kKora = KORA_BINARY;
const std::string kLink = KORA_LINK_BINARY;
const std::string kDump = KORA_DUMP_BINARY;
const std::string kSim = KORA_SIM_BINARY;
const std::string kKoraLine = "KORA: Fatal error, can't write: standard output\n";
const std::string kLinkLine = "kora-link: error: cannot write standard output\n";
const std::string kDumpLine = "kora-dump: error: cannot write standard output\n";
const std::string kSimLine = "kora-sim: error: cannot write standard output\n";

// Where the child's descriptor goes instead of its file.
enum class Sink { FullDevice, ClosedPipe };

// A hook for the child that puts fd on the sink, with the default action for SIGPIPE (a
// test runner may have ignored it, and the child would inherit that).
std::function<bool()> redirect(int fd, Sink sink, int pipe_write_end) {
  return [=] {
    const int target = sink == Sink::FullDevice ? ::open("/dev/full", O_WRONLY) : pipe_write_end;
    return target >= 0 && ::dup2(target, fd) == fd && ::signal(SIGPIPE, SIG_DFL) != SIG_ERR;
  };
}

// Runs the program with fd on the sink.
ProgramRun run_into(const ScratchDirectory& dir, const std::string& program,
                    const std::vector<std::string>& args, int fd, Sink sink) {
  int ends[2] = {-1, -1};
  if (sink == Sink::ClosedPipe && ::pipe(ends) != 0) return {};
  // The reader is gone before the program writes.
  if (sink == Sink::ClosedPipe) ::close(ends[0]);
  ProgramOptions options;
  options.in_child = redirect(fd, sink, ends[1]);
  const ProgramRun run = run_program(dir.root(), program, args, options);
  if (sink == Sink::ClosedPipe) ::close(ends[1]);
  return run;
}

TEST(StandardStreams, OutputThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDirectory dir;
  dir.write("t.asm", " BYTE >1FF\n");  // a warning, which -l puts on standard output
  ASSERT_EQ(run_program(dir.root(), kKora, {"-l", "t.asm"}).status, 0);
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {kKora, {"--version"}, kKoraLine},   {kKora, {"--help"}, kKoraLine},
      {kKora, {"-l", "t.asm"}, kKoraLine}, {kLink, {"--version"}, kLinkLine},
      {kLink, {"--help"}, kLinkLine},      {kDump, {"t.mpo"}, kDumpLine},
      {kSim, {"--version"}, kSimLine},     {kSim, {"--help"}, kSimLine},
  };
  for (const Case& c : cases) {
    for (const Sink sink : {Sink::FullDevice, Sink::ClosedPipe}) {
      const std::string what =
          fs::path(c.program).filename().string() + " " + c.args.back() +
          (sink == Sink::FullDevice ? " to a full device" : " to a closed pipe");
      const ProgramRun r = run_into(dir, c.program, c.args, 1, sink);
      EXPECT_EQ(r.signal, 0) << what;
      EXPECT_EQ(r.status, 1) << what;
      // One line, the last.
      EXPECT_TRUE(r.err.size() >= c.line.size() &&
                  r.err.find(c.line) == r.err.size() - c.line.size())
          << what << ": " << r.err;
    }
  }
}

// The banner and the summary on a standard error that takes nothing: the run fails too.
TEST(StandardStreams, ErrorStreamThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDirectory dir;
  dir.write("t.asm", " BYTE 1\n");
  for (const Sink sink : {Sink::FullDevice, Sink::ClosedPipe}) {
    const ProgramRun r = run_into(dir, kKora, {"t.asm"}, 2, sink);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    // The outputs are complete all the same.
    EXPECT_EQ(object_code(dir.read("t.mpo")), "01");
  }
}

}  // namespace
}  // namespace kora::testing
