// The real file system as the three programs see it: files read with the system's reasons
// for failing, new versions that replace their targets only when committed, and the
// identity of a file whatever name leads to it.
#include "platform/disk_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/memory_platform.h"
#include "support/program_run.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// The whole file, or "(unreadable: REASON)".
std::string read_through(DiskFileSystem& disk, const std::string& path) {
  std::string contents;
  std::string reason;
  const auto gather = [&contents](std::string_view block) {
    contents += block;
    return true;
  };
  return read_blocks(disk, path, gather, reason) ? contents : "(unreadable: " + reason + ")";
}

TEST(DiskPlatform, NewVersionReplacesItsTargetOnlyWhenCommitted) {
  ScratchDirectory dir;
  DiskFileSystem disk;
  dir.write("out.hex", "old\n");
  const std::string path = dir.path("out.hex").string();
  std::string reason;
  {
    const std::unique_ptr<OutputFile> dropped = disk.open_write(path, reason);
    ASSERT_NE(dropped, nullptr) << reason;
    dropped->write("half");
    ASSERT_TRUE(dropped->finish()) << dropped->reason();
  }
  EXPECT_EQ(dir.read("out.hex"), "old\n");
  EXPECT_EQ(dir.files_in(), std::vector<std::string>{"out.hex"});
  const std::unique_ptr<OutputFile> output = disk.open_write(path, reason);
  ASSERT_NE(output, nullptr) << reason;
  EXPECT_FALSE(output->in_place());
  output->write("new\n");
  ASSERT_TRUE(output->flush());
  EXPECT_EQ(dir.read("out.hex"), "old\n");
  ASSERT_TRUE(output->commit()) << output->reason();
  EXPECT_EQ(dir.read("out.hex"), "new\n");
  EXPECT_EQ(dir.files_in(), std::vector<std::string>{"out.hex"});
  EXPECT_EQ(read_through(disk, path), "new\n");
}

TEST(DiskPlatform, FailuresGiveTheSystemsReason) {
  ScratchDirectory dir;
  DiskFileSystem disk;
  std::string reason;
  EXPECT_EQ(read_through(disk, dir.path("missing.mpo").string()),
            "(unreadable: No such file or directory)");
  EXPECT_EQ(read_through(disk, dir.root().string()), "(unreadable: Is a directory)");
  EXPECT_EQ(disk.open_write(dir.path("no/such/dir/out.hex").string(), reason), nullptr);
  EXPECT_EQ(reason, "No such file or directory");
  fs::create_directory(dir.path("taken.hex"));
  EXPECT_EQ(disk.open_write(dir.path("taken.hex").string(), reason), nullptr);
  EXPECT_EQ(reason, "Is a directory");
  const std::unique_ptr<OutputFile> full = disk.open_write("/dev/full", reason);
  ASSERT_NE(full, nullptr) << reason;
  EXPECT_TRUE(full->in_place());
  full->write("x");
  EXPECT_FALSE(full->finish());
  EXPECT_EQ(full->reason(), "No space left on device");
  EXPECT_EQ(dir.files_in(), std::vector<std::string>{"taken.hex"});
}

// Names of one file, existing or yet to be made, share an identity; other files do not.
TEST(DiskPlatform, IdentityIsTheFileNotItsSpelling) {
  ScratchDirectory dir;
  DiskFileSystem disk;
  fs::create_directory(dir.path("sub"));
  dir.write("a.hex", "a");
  dir.write("b.hex", "b");
  fs::create_hard_link(dir.path("a.hex"), dir.path("hard.hex"));
  fs::create_symlink("a.hex", dir.path("soft.hex"));
  fs::create_symlink("sub/new.hex", dir.path("dangling.hex"));
  fs::create_symlink("loop", dir.path("loop"));
  const std::string root = dir.root().string() + "/";
  const FileIdentity a = disk.identify(root + "a.hex");
  ASSERT_NE(a.key, "");
  EXPECT_EQ(a.key.find('/'), std::string::npos) << "a file that exists is its device and inode";
  EXPECT_FALSE(a.special);
  for (const std::string same : {"./a.hex", "sub/../a.hex", "hard.hex", "soft.hex"}) {
    EXPECT_TRUE(disk.identify(root + same).same_file_as(a)) << same;
  }
  EXPECT_FALSE(disk.identify(root + "b.hex").same_file_as(a));
  // Files still to be made: the same name in the same directory, however it is reached.
  const FileIdentity made = disk.identify(root + "sub/new.hex");
  EXPECT_TRUE(made.key.ends_with("/new.hex")) << "its directory and its name: " << made.key;
  for (const std::string same : {"dangling.hex", "sub/./new.hex", "./sub/new.hex"}) {
    EXPECT_TRUE(disk.identify(root + same).same_file_as(made)) << same;
  }
  EXPECT_FALSE(disk.identify(root + "new.hex").same_file_as(made));
  EXPECT_FALSE(disk.identify(root + "sub/newer.hex").same_file_as(made));
  // What cannot be told is no file's identity.
  EXPECT_EQ(disk.identify(root + "missing/new.hex").key, "");
  EXPECT_EQ(disk.identify(root + "loop").key, "");
  EXPECT_FALSE(disk.identify(root + "loop").same_file_as(disk.identify(root + "loop")));
  // Special files are written in place and are the same as nothing, not even themselves.
  const FileIdentity null = disk.identify("/dev/null");
  EXPECT_TRUE(null.special);
  EXPECT_FALSE(null.same_file_as(disk.identify("/dev/null")));
}

// The disk and the memory platform find the same sources in the same tree: by suffix in
// either case, hidden names passed over, no deeper than asked; and no more names looked at
// than allowed.
TEST(FindFiles, SourcesBelowADirectoryBoundedInDepthAndCount) {
  ScratchDirectory dir;
  MemoryFileSystem memory;
  for (const char* sub : {"sub", "sub/deep", ".git"}) fs::create_directories(dir.path(sub));
  for (const char* name :
       {"a.asm", "B.ASM", "notes.txt", "sub/c.asm", "sub/deep/d.asm", ".git/e.asm", "sub/.f.asm"}) {
    dir.write(name, "");
    memory.files[dir.path(name).string()] = "";
  }
  fs::create_symlink(dir.path("sub"), dir.path("link"));  // a second way into sub: not taken
  DiskFileSystem disk;
  const std::string root = dir.root().string();
  const std::vector<std::string> shallow = {root + "/B.ASM", root + "/a.asm", root + "/sub/c.asm"};
  EXPECT_EQ(disk.find_files(root, ".asm", 1, 100), shallow);
  EXPECT_EQ(memory.find_files(root, ".asm", 1, 100), shallow);
  std::vector<std::string> deep = shallow;
  deep.push_back(root + "/sub/deep/d.asm");
  EXPECT_EQ(disk.find_files(root, ".asm", 8, 100), deep);
  EXPECT_EQ(memory.find_files(root, ".asm", 8, 100), deep);
  EXPECT_LE(disk.find_files(root, ".asm", 8, 2).size(), 2u);
  EXPECT_LE(memory.find_files(root, ".asm", 8, 2).size(), 2u);
  EXPECT_TRUE(disk.find_files(root + "/none", ".asm", 8, 100).empty());
}

}  // namespace
}  // namespace kora
