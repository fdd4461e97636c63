// The linker on real files: the kora-link program itself, and a round trip of its Intel HEX
// and S-record images through objcopy.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "link_support.h"
#include "platform/disk_platform.h"
#include "support/program_run.h"

namespace kora::link::testing {
namespace {

using kora::testing::read_disk_file;

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kora-link-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs a shell command; its exit status, or -1 when it did not exit normally.
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LinkProgram, LinksFilesOnDiskAndFailsWithoutLeavingOutput) {
  TemporaryDirectory dir;
  for (const auto& [name, text] : assemble_modules(three_sources())) write_file(dir / name, text);
  const std::string program =
      std::string("cd '") + dir.path().string() + "' && '" + KORA_LINK_BINARY + "' ";

  ASSERT_EQ(shell(program + "--base '>100' -o out.hex a.mpo b.mpo c.mpo 2>err.txt"), 0)
      << read_disk_file(dir / "err.txt");
  EXPECT_EQ(read_disk_file(dir / "out.hex"),
            ":100100008E0108010F0100AA8A010E0A12340102B1\n"
            ":0101100003EB\n"
            ":00000001FF\n");
  EXPECT_EQ(read_disk_file(dir / "err.txt"), "");

  // A failed link: status 1, the messages, the earlier image untouched, no temporary file.
  EXPECT_EQ(shell(program + "-o out.hex --map out.map a.mpo b.mpo 2>err.txt"), 1);
  EXPECT_EQ(read_disk_file(dir / "err.txt"),
            "kora-link: error: unresolved reference to TABLE from a.mpo, b.mpo\n");
  EXPECT_EQ(read_disk_file(dir / "out.hex").substr(0, 9), ":10010000");
  EXPECT_EQ(shell(program + "-o missing/out.hex a.mpo b.mpo c.mpo 2>err.txt"), 1);
  EXPECT_EQ(read_disk_file(dir / "err.txt"),
            "missing/out.hex: error: cannot write: No such file or directory\n");
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"a.mpo", "b.mpo", "c.mpo", "err.txt", "out.hex"}));

  EXPECT_EQ(shell(program + "--help >help.txt"), 0);
  EXPECT_EQ(read_disk_file(dir / "help.txt").substr(0, 17), "Usage: kora-link ");
  EXPECT_EQ(shell(program + "2>err.txt"), 1);
  EXPECT_EQ(read_disk_file(dir / "err.txt").substr(0, 36), "kora-link: error: no input files\nUsa");
}

TEST(LinkProgram, HexAndSRecordsConvertBackToTheBinaryImage) {
  if (shell("command -v objcopy >/dev/null 2>&1") != 0) GTEST_SKIP() << "objcopy not found";
  TemporaryDirectory dir;
  // Code and data that cross several multiples of 16, gaps between the sections, and a
  // last byte at FFFF.
  Files sources = three_sources();
  sources["t.asm"] =
      "       AORG >0155\n"
      "       TEXT 'a text that runs over several records'\n"
      "       AORG >FFF9\n"
      "       BYTE 1,2,3,4,5,6,7\n";
  for (const auto& [name, text] : assemble_modules(sources)) write_file(dir / name, text);
  DiskFileSystem disk;
  for (const std::string output : {"image.hex", "image.s19", "image.bin"}) {
    std::string out_text;
    std::string err_text;
    StringOutputStream out(out_text);
    StringOutputStream err(err_text);
    // objcopy fills the gaps of its binary with zeros.
    ASSERT_EQ(run_linker({"--base", ">103", "--fill", "0", "-o", dir / output, dir / "a.mpo",
                          dir / "b.mpo", dir / "c.mpo", dir / "t.mpo"},
                         disk, out, err),
              0)
        << err_text;
  }
  const std::string binary = read_disk_file(dir / "image.bin");
  ASSERT_EQ(binary.size(), 0x10000u - 0x103u);
  EXPECT_EQ(binary.substr(0, 3), "\x8E\x01\x0B");  // CALL @SUB, SUB = 0103 + 7 + 1
  EXPECT_EQ(binary.substr(0x155 - 0x103, 6), "a text");
  EXPECT_EQ(binary.substr(binary.size() - 7), std::string("\x01\x02\x03\x04\x05\x06\x07"));
  for (const auto& [input, format] :
       {std::pair<std::string, std::string>{"image.hex", "ihex"}, {"image.s19", "srec"}}) {
    const std::string back = dir / (input + ".bin");
    ASSERT_EQ(shell("objcopy -I " + format + " -O binary '" + (dir / input) + "' '" + back + "'"),
              0);
    EXPECT_EQ(read_disk_file(back), binary) << input;
  }
}

}  // namespace
}  // namespace kora::link::testing
