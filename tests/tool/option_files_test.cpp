// Option files: "@FILE" read where it stands, with the file and line of every argument.
#include "tool/option_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace kora {
namespace {

// Every argument as "text@file:line", or the text alone for one of the command line.
std::vector<std::string> placed(const ExpandedArguments& expanded) {
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < expanded.args.size(); ++i) {
    const ArgumentOrigin& origin = expanded.origins[i];
    seen.push_back(
        expanded.args[i] +
        (origin.file.empty() ? "" : "@" + origin.file + ":" + std::to_string(origin.line)));
  }
  return seen;
}

TEST(OptionFiles, ArgumentsAreReadWhereTheFileIsNamed) {
  MemoryFileSystem files;
  files.files["board.lnk"] =
      "# the board\n"
      "--region ROM=>F000->FFFF   # 4 KiB\n"
      "\n"
      "\t--place boot.mpo=>F000 @libs.lnk\r\n"
      "-o#no gap needed\n"
      "rom.hex";
  files.files["libs.lnk"] = "--library io.lib\n";
  const ExpandedArguments expanded =
      expand_option_files({"a.mpo", "@board.lnk", "@", "--", "@b.mpo"}, files);
  EXPECT_EQ(expanded.error, "");
  EXPECT_EQ(placed(expanded), (std::vector<std::string>{
                                  "a.mpo", "--region@board.lnk:2", "ROM=>F000->FFFF@board.lnk:2",
                                  "--place@board.lnk:4", "boot.mpo=>F000@board.lnk:4",
                                  "--library@libs.lnk:1", "io.lib@libs.lnk:1", "-o@board.lnk:5",
                                  "rom.hex@board.lnk:6", "@", "--", "@b.mpo"}));
}

TEST(OptionFiles, UnreadableAndSelfIncludingFilesAreErrorsWithTheirPlace) {
  struct Case {
    std::vector<std::string> args;
    std::string error_file;
    std::size_t error_line;
    std::string error;
  };
  const Case cases[] = {
      {{"@missing.lnk"}, "missing.lnk", 0, "cannot read option file: No such file or directory"},
      {{"@outer.lnk"},
       "outer.lnk",
       2,
       "cannot read option file 'missing.lnk': No such file or directory"},
      {{"@self.lnk"}, "self.lnk", 1, "option file 'self.lnk' includes itself"},
      // An endless file costs no memory.
      {{"@big.lnk"}, "big.lnk", 0, "cannot read option file: larger than 1048576 bytes"},
      // Through another file and under another spelling of its name.
      {{"@ring.lnk"}, "ring2.lnk", 1, "option file './ring.lnk' includes itself"},
  };
  MemoryFileSystem files;
  files.files["outer.lnk"] = "a.mpo\n@missing.lnk\n";
  files.files["self.lnk"] = "@self.lnk\n";
  files.files["big.lnk"] = std::string((1 << 20) + 1, ' ');
  files.files["ring.lnk"] = "@ring2.lnk";
  files.files["ring2.lnk"] = "@./ring.lnk";
  for (const Case& c : cases) {
    const ExpandedArguments expanded = expand_option_files(c.args, files);
    EXPECT_EQ(expanded.error, c.error) << c.args[0];
    EXPECT_EQ(expanded.error_at.file, c.error_file) << c.args[0];
    EXPECT_EQ(expanded.error_at.line, c.error_line) << c.args[0];
  }
  // The same file twice, one after the other, is no loop.
  files.files["twice.lnk"] = "@libs.lnk @libs.lnk";
  files.files["libs.lnk"] = "x";
  EXPECT_EQ(placed(expand_option_files({"@twice.lnk"}, files)),
            (std::vector<std::string>{"x@libs.lnk:1", "x@libs.lnk:1"}));
}

}  // namespace
}  // namespace kora
