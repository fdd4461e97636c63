// The outputs of a source on the real file system: each new version is put in place only
// when the source is finished, so a failure, a kill, a source that cannot be read twice or
// one that changes while it is read leaves the earlier files; devices, FIFOs and terminals
// are written in place; a symbolic link leads to the file that is replaced; no output may
// replace a file that the run reads or another output writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/staged_file.h"
#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEarlierObject = "earlier object\n";
const std::string kEarlierListing = "earlier listing\n";
const std::string kEarlierDeps = "earlier dependencies\n";

// True once the process has ended; it is left to be waited for.
bool process_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Waits until test holds, at most ten seconds, while the process runs; false when it ended
// or the time ran out first (the process is then killed, so that the test ends).
bool wait_for(pid_t pid, const std::function<bool()>& test) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!test()) {
    if (process_ended(pid)) return false;
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The writing end of a FIFO, once the process has opened it for reading; -1 when the
// process ended first.
int open_fifo_for_writing(const fs::path& fifo, pid_t reader) {
  int fd = -1;
  wait_for(reader, [&] {
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0;
  });
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

class Outputs : public ::testing::Test, public ScratchDirectory {
 protected:
  ProgramRun run(const std::vector<std::string>& args, ProgramOptions options = {}) const {
    return run_program(root(), KORA_BINARY, args, options);
  }

  void write_earlier_outputs() const {
    write("t.mpo", kEarlierObject);
    write("t.lst", kEarlierListing);
    write("t.d", kEarlierDeps);
  }
  // The earlier outputs are there as they were, and nothing else was left beside them.
  void expect_earlier_outputs(const std::vector<std::string>& files, const std::string& what) {
    EXPECT_EQ(read("t.mpo"), kEarlierObject) << what;
    EXPECT_EQ(read("t.lst"), kEarlierListing) << what;
    EXPECT_EQ(read("t.d"), kEarlierDeps) << what;
    EXPECT_EQ(files_in(), files) << what;
  }
};

// Standard output and standard error files count against the limit too; they stay small.
bool limit_file_size() {
  const rlimit limit{4096, 4096};
  return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST_F(Outputs, EarlierOutputsSurviveASourceThatFails) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string source;
    std::string err;  // behind the banner
    std::string out;
  };
  std::string large;
  for (int i = 0; i < 400; ++i) large += " DATA 1,2,3,4\n";
  const Case cases[] = {
      {"missing COPY file",
       {"--deps", "t"},
       " BYTE 1\n COPY nope\n",
       "t.asm\nFile: NOPE\n" + kAbnormal,
       " *********  Error in opening copy file\n"},
      {"nested COPY files",
       {"--deps", "t"},
       " BYTE 1\n COPY t.asm\n",
       "t.asm\n" + kAbnormal,
       " *********  Nested copy files\n"},
      // Writes beyond the limit fail as on a full disk.
      {"object file beyond the file size limit",
       {"--deps", "t"},
       large,
       "t.asm\n" + kAbnormal,
       " *********  Error writing to object file\n"},
      {"listing beyond the file size limit",
       {"--deps", "-o", "t"},
       large,
       "t.asm\n" + kClean + kAbnormal,
       " *********  Error writing to list file\n"},
  };
  for (const Case& c : cases) {
    write("t.asm", c.source);
    write_earlier_outputs();
    ProgramOptions options;
    if (c.name.find("limit") != std::string::npos) options.in_child = limit_file_size;
    const ProgramRun r = run(c.args, options);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, kBanner + c.err) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    expect_earlier_outputs({"t.asm", "t.d", "t.lst", "t.mpo"}, c.name);
  }
}

// Pass 2 reads the source again; a FIFO cannot be read twice.
TEST_F(Outputs, SourceThatCannotBeReadTwice) {
  ASSERT_EQ(::mkfifo(path("t.asm").c_str(), 0666), 0);
  write_earlier_outputs();
  ProgramOptions options;
  options.while_running = [this](pid_t pid) {
    const int fd = open_fifo_for_writing(path("t.asm"), pid);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, " BYTE 1\n", 8), 8);
    ::close(fd);
  };
  const ProgramRun r = run({"--deps", "t"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\nKORA: Fatal error, can't read: t.asm\n" + kAbnormal);
  expect_earlier_outputs({"t.asm", "t.d", "t.lst", "t.mpo"}, "FIFO");
}

// A run killed while it writes leaves the earlier outputs and its temporary files; the next
// run that writes the same outputs clears them.
TEST_F(Outputs, KilledRunLeavesNothingThatPilesUp) {
  // The run waits in pass 1 for a FIFO that nobody writes, with its outputs open.
  ASSERT_EQ(::mkfifo(path("gate").c_str(), 0666), 0);
  write("t.asm", " BYTE 1\n COPY gate\n");
  write_earlier_outputs();
  std::vector<std::string> temporaries;
  ProgramOptions options;
  options.while_running = [&](pid_t pid) {
    for (const char* output : {"t.mpo", "t.lst", "t.d"}) {
      temporaries.push_back(fs::path(staged_temporary_name(path(output), pid)).filename());
    }
    ASSERT_TRUE(wait_for(pid, [&] { return exists(temporaries.back()); }));
    ::kill(pid, SIGKILL);
  };
  const ProgramRun killed = run({"--deps", "t"}, options);
  EXPECT_EQ(killed.signal, SIGKILL);
  std::vector<std::string> left = {"gate", "t.asm", "t.d", "t.lst", "t.mpo"};
  left.insert(left.end(), temporaries.begin(), temporaries.end());
  std::sort(left.begin(), left.end());
  expect_earlier_outputs(left, "killed");

  write("t.asm", " BYTE 1\n");
  const ProgramRun next = run({"--deps", "t"});
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(files_in(), (std::vector<std::string>{"gate", "t.asm", "t.d", "t.lst", "t.mpo"}));
  EXPECT_EQ(object_code(read("t.mpo")), "01");
  EXPECT_EQ(read("t.d"), "t.mpo t.lst: t.asm\n");
}

// A pseudo-terminal's main side; its other side is the terminal kora writes.
class Terminal {
 public:
  Terminal() {
    main_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (main_ >= 0 && (::grantpt(main_) != 0 || ::unlockpt(main_) != 0)) {
      ::close(main_);
      main_ = -1;
    }
  }
  ~Terminal() {
    if (main_ >= 0) ::close(main_);
  }
  bool open() const { return main_ >= 0; }
  std::string name() const { return ::ptsname(main_); }
  // What the terminal shows, its line ends as carriage return and line feed.
  std::string shown() const {
    ::fcntl(main_, F_SETFL, ::fcntl(main_, F_GETFL) | O_NONBLOCK);
    std::string text;
    char block[4096];
    ssize_t n = 0;
    while ((n = ::read(main_, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(n));
    return text;
  }

 private:
  int main_ = -1;
};

// A listing on a device, a FIFO or a terminal: written in place, which stays what it was.
TEST_F(Outputs, SpecialFilesAreWrittenInPlace) {
  write("t.asm", " BYTE 1\n");
  const std::string summary = "\nAssembly complete 0 Errors 0 Warnings\n";
  {
    fs::create_symlink("/dev/null", path("t.lst"));
    const ProgramRun r = run({"t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fs::read_symlink(path("t.lst")), "/dev/null");
  }
  fs::remove(path("t.lst"));
  {
    FifoCapture fifo(path("t.lst"));
    const ProgramRun r = run({"t"});
    const std::string listing = fifo.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path("t.lst"))));
    ASSERT_GT(listing.size(), summary.size());
    EXPECT_EQ(listing.substr(listing.size() - summary.size()), summary);
  }
  fs::remove(path("t.lst"));
  Terminal terminal;
  if (terminal.open()) {
    fs::create_symlink(terminal.name(), path("t.lst"));
    const ProgramRun r = run({"t"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fs::read_symlink(path("t.lst")), terminal.name());
    EXPECT_NE(terminal.shown().find("\r\nAssembly complete 0 Errors 0 Warnings\r\n"),
              std::string::npos);
  }
  EXPECT_EQ(files_in(), (std::vector<std::string>{"t.asm", "t.lst", "t.mpo"}));
  EXPECT_EQ(object_code(read("t.mpo")), "01");
}

// The file a symbolic link leads to is replaced, by a new file made in its own directory;
// the link stays. A dangling link gets its file.
TEST_F(Outputs, SymbolicLinksLeadToTheFilesReplaced) {
  write("t.asm", " BYTE 1\n");
  fs::create_directory(path("real"));
  write("real/object", kEarlierObject);
  fs::create_symlink("real/object", path("t.mpo"));
  fs::create_symlink("real/listing", path("t.lst"));
  const ProgramRun r = run({"t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fs::read_symlink(path("t.mpo")), "real/object");
  EXPECT_EQ(fs::read_symlink(path("t.lst")), "real/listing");
  EXPECT_EQ(object_code(read("real/object")), "01");
  EXPECT_NE(read("real/listing").find(" 0000 01           BYTE 1\n"), std::string::npos);
  EXPECT_EQ(files_in(), (std::vector<std::string>{"real", "t.asm", "t.lst", "t.mpo"}));
  EXPECT_EQ(files_in("real"), (std::vector<std::string>{"listing", "object"}));
}

// A file edited or replaced while kora runs would give pass 2 other lines than pass 1
// measured: the run ends and the earlier outputs stay. Pass 1 waits at a FIFO, read by COPY,
// while the change is made; then every opening of the FIFO is let through.
TEST_F(Outputs, FileChangedWhileTheRunReadsIt) {
  const std::string source = " BYTE 1\n COPY inc\n COPY gate\n BYTE 3\n";
  struct Case {
    std::string name;
    std::function<void(Outputs&)> change;
    std::string file;  // named by the message, "" when nothing changed
  };
  const auto replace = [](Outputs& t, const std::string& name, const std::string& text) {
    t.write("new", text);
    fs::rename(t.path("new"), t.path(name));
  };
  const Case cases[] = {
      {"nothing changed", [](Outputs&) {}, ""},
      {"source edited, made longer", [&](Outputs& t) { t.write("t.asm", source + " BYTE 4\n"); },
       "t.asm"},
      {"source edited, one character",
       [&](Outputs& t) { t.write("t.asm", " BYTE 9" + source.substr(7)); }, "t.asm"},
      {"source replaced", [&](Outputs& t) { replace(t, "t.asm", source + " BYTE 4\n"); }, "t.asm"},
      {"COPY file edited", [](Outputs& t) { t.write("inc", " BYTE 7\n"); }, "inc"},
      {"COPY file grown", [](Outputs& t) { t.write("inc", " BYTE 2\n BYTE 7\n"); }, "inc"},
      {"COPY file replaced", [&](Outputs& t) { replace(t, "inc", " BYTE 7\n"); }, "inc"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : files_in()) fs::remove_all(path(name));
    write("t.asm", source);
    write("inc", " BYTE 2\n");
    ASSERT_EQ(::mkfifo(path("gate").c_str(), 0666), 0);
    write("t.mpo", kEarlierObject);
    write("t.lst", kEarlierListing);
    ProgramOptions options;
    options.while_running = [&](pid_t pid) {
      for (int opening = 0;; ++opening) {
        const int fd = open_fifo_for_writing(path("gate"), pid);
        if (fd < 0) return;
        if (opening == 0) c.change(*this);
        ::close(fd);
      }
    };
    const ProgramRun r = run({"t"}, options);
    if (c.file.empty()) {
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_EQ(r.err, kBanner + "t.asm\n" + kClean) << c.name;
      EXPECT_EQ(object_code(read("t.mpo")), "01 02 03") << c.name;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, kBanner + "t.asm\nKORA: Fatal error, file changed during assembly: " + c.file +
                         "\n" + kAbnormal)
        << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(read("t.mpo"), kEarlierObject) << c.name;
    EXPECT_EQ(read("t.lst"), kEarlierListing) << c.name;
  }
}

// Outputs are compared with what the run reads and writes as files on disk, not as names:
// one that would replace an input of the run or a file another output writes is refused
// before anything of its source is replaced.
TEST_F(Outputs, NoOutputReplacesAFileOfTheRun) {
  struct Case {
    std::string name;
    std::function<void(Outputs&)> prepare;
    std::vector<std::string> args;
    std::string err;                     // behind the banner
    std::vector<std::string> untouched;  // files as prepare wrote them
    std::string object;                  // the code of a.mpo, "" when it is not made
  };
  const std::string is_input = "KORA: Fatal error, output file is an input: ";
  const std::string two_sources = "KORA: Fatal error, two sources write the same output: ";
  const std::string a_done = "a.asm\n" + kClean;
  const Case cases[] = {
      {"listing linked to a COPY file",
       [](Outputs& t) {
         t.write("a.asm", " COPY inc\n");
         fs::create_symlink("inc", t.path("a.lst"));
       },
       {"a"},
       "a.asm\n" + is_input + "a.lst\n" + kAbnormal,
       {"inc"},
       ""},
      {"object file a hard link of a COPY file",
       [](Outputs& t) {
         t.write("a.asm", " COPY inc\n");
         fs::create_hard_link(t.path("inc"), t.path("a.mpo"));
       },
       {"a"},
       "a.asm\n" + is_input + "a.mpo\n" + kAbnormal,
       {"inc", "a.mpo"},
       ""},
      {"dependency file linked to a COPY file",
       [](Outputs& t) {
         t.write("a.asm", " COPY inc\n");
         fs::create_symlink("inc", t.path("a.d"));
       },
       {"--deps", "a"},
       "a.asm\n" + is_input + "a.d\n" + kAbnormal,
       {"inc"},
       ""},
      {"symbol file linked to a COPY file",
       [](Outputs& t) {
         t.write("a.asm", " COPY inc\n");
         fs::create_symlink("inc", t.path("a.sym"));
       },
       {"--symbols", "a"},
       "a.asm\n" + is_input + "a.sym\n" + kAbnormal,
       {"inc"},
       ""},
      {"listing linked to the source of an earlier file",
       [](Outputs& t) {
         t.write("a.asm", " BYTE 1\n");
         t.write("b.asm", " BYTE 2\n");
         fs::create_symlink("a.asm", t.path("b.lst"));
       },
       {"a", "b"},
       a_done + is_input + "b.lst\n" + kAbnormal,
       {"a.asm", "b.asm"},
       "01"},
      {"object file linked to a COPY file of an earlier source",
       [](Outputs& t) {
         t.write("a.asm", " BYTE 1\n COPY inc\n");
         t.write("b.asm", " BYTE 2\n");
         fs::create_symlink("inc", t.path("b.mpo"));
       },
       {"a", "b"},
       a_done + is_input + "b.mpo\n" + kAbnormal,
       {"inc", "b.asm"},
       "01 02"},
      {"two versions of one program",
       [](Outputs& t) {
         t.write("a.v1.asm", " BYTE 1\n");
         t.write("a.v2.asm", " BYTE 2\n");
       },
       {"a.v1.asm", "a.v2.asm"},
       "a.v1.asm\n" + kClean + two_sources + "a.mpo\n" + kAbnormal,
       {"a.v2.asm"},
       "01"},
      {"two extensions, one spelled from the directory",
       [](Outputs& t) {
         t.write("a.asm", " BYTE 1\n");
         t.write("a.s", " BYTE 2\n");
       },
       {"a.asm", "./a.s"},
       a_done + two_sources + "./a.mpo\n" + kAbnormal,
       {"a.s"},
       "01"},
      {"an output linked to an earlier source's output",
       [](Outputs& t) {
         t.write("a.asm", " BYTE 1\n");
         t.write("b.asm", " BYTE 2\n");
         fs::create_symlink("a.mpo", t.path("b.mpo"));
       },
       {"a", "b"},
       a_done + two_sources + "b.mpo\n" + kAbnormal,
       {"b.asm"},
       "01"},
      {"listing linked to the object file yet to be made",
       [](Outputs& t) {
         t.write("a.asm", " BYTE 1\n");
         fs::create_symlink("a.mpo", t.path("a.lst"));
       },
       {"a"},
       "KORA: Fatal error, two outputs are the same file: a.lst\n" + kAbnormal,
       {"a.asm"},
       ""},
  };
  for (const Case& c : cases) {
    for (const std::string& name : files_in()) fs::remove_all(path(name));
    write("inc", " BYTE 2\n");
    c.prepare(*this);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& name : c.untouched) before.emplace_back(name, read(name));
    const std::vector<std::string> files_before = files_in();
    const ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, kBanner + c.err) << c.name;
    for (const auto& [name, text] : before) EXPECT_EQ(read(name), text) << c.name << ": " << name;
    if (c.object.empty()) {
      EXPECT_EQ(files_in(), files_before) << c.name;
    } else {
      EXPECT_EQ(object_code(read("a.mpo")), c.object) << c.name;
    }
  }
}

// A device replaces nothing: any number of outputs may go to one.
TEST_F(Outputs, OutputsOnOneDevice) {
  write("a.asm", " BYTE 1\n");
  write("b.asm", " BYTE 2\n");
  for (const char* output : {"a.mpo", "a.lst", "b.mpo", "b.lst"}) {
    fs::create_symlink("/dev/null", path(output));
  }
  const ProgramRun r = run({"a", "b"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "a.asm\n" + kClean + "b.asm\n" + kClean);
}

}  // namespace
}  // namespace kora::testing
