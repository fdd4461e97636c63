// A staged file replaces its target only when committed, on the real file system.
#include "platform/staged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/program_run.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// The number of a process that has ended: no process of that number runs right after.
long ended_process_number() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(StagedFileTest, TargetChangesOnlyWhenCommitted) {
  ScratchDirectory scratch;
  scratch.write("out.mpo", "old");
  StagedFile file = StagedFile::open(scratch.path("out.mpo"));
  ASSERT_TRUE(file.is_open()) << file.error();
  ASSERT_TRUE(file.write("new"));
  EXPECT_EQ(scratch.read("out.mpo"), "old");
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(scratch.read("out.mpo"), "new");
  EXPECT_EQ(scratch.files_in(), std::vector<std::string>{"out.mpo"});
}

TEST(StagedFileTest, AbandonedOrDroppedFileLeavesTargetAndNoTemporary) {
  ScratchDirectory scratch;
  scratch.write("out.mpo", "old");
  {
    StagedFile abandoned = StagedFile::open(scratch.path("out.mpo"));
    ASSERT_TRUE(abandoned.write("half"));
    abandoned.abandon();
    StagedFile dropped = StagedFile::open(scratch.path("new.lst"));
    ASSERT_TRUE(dropped.write("half"));
  }
  EXPECT_EQ(scratch.read("out.mpo"), "old");
  EXPECT_EQ(scratch.files_in(), std::vector<std::string>{"out.mpo"});
}

TEST(StagedFileTest, FinishedFileMovesOnlyWhenCommitted) {
  ScratchDirectory scratch;
  scratch.write("a.hex", "old a");
  scratch.write("b.map", "old b");
  {
    StagedFile a = StagedFile::open(scratch.path("a.hex"));
    StagedFile b = StagedFile::open(scratch.path("b.map"));
    ASSERT_TRUE(a.write("new a") && b.write("new b"));
    ASSERT_TRUE(a.finish() && b.finish()) << a.error() << b.error();
    EXPECT_FALSE(a.is_open());
    EXPECT_EQ(scratch.read("a.hex"), "old a");
    ASSERT_TRUE(a.commit()) << a.error();
    EXPECT_FALSE(a.commit()) << "a file is moved once";
  }
  EXPECT_EQ(scratch.read("a.hex"), "new a");
  EXPECT_EQ(scratch.read("b.map"), "old b") << "finished but dropped";
  EXPECT_EQ(scratch.files_in(), (std::vector<std::string>{"a.hex", "b.map"}));
}

TEST(StagedFileTest, SymbolicLinkReplacesItsTargetInTheTargetsDirectory) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path("real"));
  scratch.write("real/out.hex", "old");
  fs::create_symlink("real/out.hex", scratch.path("link.hex"));
  fs::create_symlink("real/missing.hex", scratch.path("dangling.hex"));
  for (const char* name : {"link.hex", "dangling.hex"}) {
    StagedFile file = StagedFile::open(scratch.path(name));
    ASSERT_TRUE(file.is_open()) << name << ": " << file.error();
    EXPECT_EQ(fs::path(file.target()).parent_path(), scratch.path("real")) << name;
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(fs::is_symlink(scratch.path(name))) << name;
  }
  EXPECT_EQ(scratch.read("real/out.hex"), "new");
  EXPECT_EQ(scratch.read("real/missing.hex"), "new");
  EXPECT_EQ(scratch.files_in("real"), (std::vector<std::string>{"missing.hex", "out.hex"}));
}

// Removing leaves no version at the path: the target a link leads to goes, the link stays;
// a target that is not there yet is no failure, and a special file stays.
TEST(StagedFileTest, RemovedFileLeavesNothingAtItsTarget) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path("real"));
  scratch.write("real/out.mpo", "old");
  fs::create_symlink("real/out.mpo", scratch.path("link.mpo"));
  for (const char* name : {"link.mpo", "new.mpo"}) {
    StagedFile file = StagedFile::open(scratch.path(name));
    ASSERT_TRUE(file.write("new"));
    EXPECT_TRUE(file.remove()) << name << ": " << file.error();
    EXPECT_FALSE(file.commit()) << name << ": nothing is left to move";
  }
  EXPECT_TRUE(fs::is_symlink(scratch.path("link.mpo")));
  EXPECT_EQ(scratch.files_in(), (std::vector<std::string>{"link.mpo", "real"}));
  EXPECT_EQ(scratch.files_in("real"), std::vector<std::string>{});

  ASSERT_EQ(::mkfifo(scratch.path("fifo.mpo").c_str(), 0600), 0);
  const int reader = ::open(scratch.path("fifo.mpo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  StagedFile fifo = StagedFile::open(scratch.path("fifo.mpo"));
  ASSERT_TRUE(fifo.in_place()) << fifo.error();
  EXPECT_TRUE(fifo.remove());
  ::close(reader);
  struct stat info {};
  ASSERT_EQ(::lstat(scratch.path("fifo.mpo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(StagedFileTest, SpecialFileIsWrittenInPlace) {
  StagedFile file = StagedFile::open("/dev/null");
  ASSERT_TRUE(file.is_open()) << file.error();
  EXPECT_EQ(file.target(), "/dev/null");
  ASSERT_TRUE(file.write("bytes"));
  ASSERT_TRUE(file.commit()) << file.error();
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(StagedFileTest, LinkToAPipeWritesThePipe) {
  // /dev/stdout on a pipe: the link leads to "pipe:[...]", a name that is nowhere.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  StagedFile file = StagedFile::open("/proc/self/fd/" + std::to_string(pipe_ends[1]));
  ASSERT_TRUE(file.is_open()) << file.error();
  ASSERT_TRUE(file.write("through"));
  ASSERT_TRUE(file.commit()) << file.error();
  ::close(pipe_ends[1]);
  char text[16] = {};
  EXPECT_EQ(::read(pipe_ends[0], text, sizeof text), 7);
  EXPECT_STREQ(text, "through");
  ::close(pipe_ends[0]);
}

TEST(StagedFileTest, WriteFailureOnFullDeviceIsReported) {
  StagedFile file = StagedFile::open("/dev/full");
  ASSERT_TRUE(file.is_open()) << file.error();
  EXPECT_FALSE(file.write("bytes"));
  EXPECT_EQ(file.error(), "No space left on device");
}

TEST(StagedFileTest, TargetsThatCannotBeReplacedAreRefused) {
  ScratchDirectory scratch;
  fs::create_directory(scratch.path("dir"));
  fs::create_symlink("loop", scratch.path("loop"));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {scratch.path("dir"), "Is a directory"},
      {scratch.path("loop"), "Too many levels of symbolic links"},
      {scratch.path("nowhere/out.mpo"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    const StagedFile file = StagedFile::open(c.path);
    EXPECT_FALSE(file.is_open()) << c.path;
    EXPECT_EQ(file.error(), c.error) << c.path;
  }
  EXPECT_EQ(scratch.files_in(), (std::vector<std::string>{"dir", "loop"}));
}

TEST(StagedFileTest, TemporariesOfEndedRunsAreClearedAndLiveOnesKept) {
  ScratchDirectory scratch;
  const std::string target = scratch.path("out.mpo");
  const std::string ended = staged_temporary_name(target, ended_process_number());
  const std::string live = staged_temporary_name(target, ::getppid());
  std::ofstream(ended) << "left by a killed run";
  std::ofstream(live) << "being written by a running one";
  StagedFile file = StagedFile::open(target);
  ASSERT_TRUE(file.write("new"));
  ASSERT_TRUE(file.commit());
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(live));
}

}  // namespace
}  // namespace kora
