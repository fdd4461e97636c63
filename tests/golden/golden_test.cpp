// Golden cases: each folder under tests/golden/cases holds the sources of one run, its
// command line ("args", one argument per line) and the exact outputs expected of it:
// "expected.out", "expected.err", "expected.status" and any "expected.NAME" for a file
// NAME the run must leave (an object file or a listing).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, OutputsMatch) {
  const fs::path dir = fs::path(KORA_GOLDEN_DIR) / GetParam();
  std::map<std::string, std::string> inputs;
  std::map<std::string, std::string> expected;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("expected.", 0) == 0) {
      expected[name.substr(9)] = read_disk_file(entry.path());
    } else if (name != "args") {
      inputs[name] = read_disk_file(entry.path());
    }
  }
  std::vector<std::string> args;
  std::istringstream arg_lines(read_disk_file(dir / "args"));
  for (std::string arg; std::getline(arg_lines, arg);) args.push_back(arg);

  const AssemblyRun run = run_kora(inputs, args);
  for (const auto& [what, text] : expected) {
    if (what == "out") {
      EXPECT_EQ(run.out, text) << "standard output";
    } else if (what == "err") {
      EXPECT_EQ(run.err, text) << "standard error";
    } else if (what == "status") {
      EXPECT_EQ(std::to_string(run.status) + "\n", text) << "exit status";
    } else {
      EXPECT_EQ(run.file(what), text) << what;
      if (what.size() > 4 && what.substr(what.size() - 4) == ".mpo") {
        EXPECT_EQ(check_object_file(run.file(what)), std::vector<std::string>{}) << what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenCase,
                         ::testing::ValuesIn(subdirectory_names(KORA_GOLDEN_DIR)),
                         [](const auto& info) { return info.param; });

// Every message line of every case, run with --diagnostics=gnu, has the form the error
// parsers of editors read (GNU Emacs' compilation mode, Vim's default errorformat):
// "FILE:LINE:COLUMN: severity: ".
TEST(GnuDiagnostics, EditorsReadEveryLineOfEveryCase) {
  const std::regex editors_read("^[^:]+:[0-9]+:[0-9]+: (error|warning|note|fatal error): ");
  const std::regex severity(": (error|warning|note|fatal error): ");
  int lines_read = 0;
  for (const std::string& name : subdirectory_names(KORA_GOLDEN_DIR)) {
    const fs::path dir = fs::path(KORA_GOLDEN_DIR) / name;
    std::map<std::string, std::string> inputs;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind("expected.", 0) != 0 && file != "args")
        inputs[file] = read_disk_file(entry.path());
    }
    std::vector<std::string> args{"--diagnostics=gnu"};
    std::istringstream arg_lines(read_disk_file(dir / "args"));
    for (std::string arg; std::getline(arg_lines, arg);) {
      if (arg != "--diagnostics=gnu") args.push_back(arg);
    }
    std::istringstream err_lines(run_kora(inputs, args).err);
    for (std::string line; std::getline(err_lines, line);) {
      if (!std::regex_search(line, severity)) continue;
      EXPECT_TRUE(std::regex_search(line, editors_read)) << name << ": " << line;
      ++lines_read;
    }
  }
  EXPECT_GT(lines_read, 50);
}

// The bundled example, assembled as the README's first command does and from any other
// directory: its COPY file is found beside it. Its expected outputs are in
// tests/golden/example.
TEST(BundledExample, OutputsMatch) {
  const fs::path examples = KORA_EXAMPLES_DIR;
  const fs::path expected = fs::path(KORA_GOLDEN_DIR).parent_path() / "example";
  for (const std::string directory : {"examples/", "", "project/kora/examples/"}) {
    const std::string source = directory + "monitor.asm";
    const AssemblyRun run =
        run_kora({{source, read_disk_file(examples / "monitor.asm")},
                  {directory + "ports.equ", read_disk_file(examples / "ports.equ")}},
                 {"-x", "-n", source});
    EXPECT_EQ(run.status, 0) << source;
    EXPECT_EQ(run.out, "") << source;
    EXPECT_EQ(run.err, kBanner + source + "\n" + kClean) << source;
    const std::string object = run.file(directory + "monitor.mpo");
    EXPECT_EQ(object, read_disk_file(expected / "expected.monitor.mpo")) << source;
    EXPECT_EQ(run.file(directory + "monitor.lst"),
              read_disk_file(expected / "expected.monitor.lst"))
        << source;
    EXPECT_EQ(check_object_file(object), std::vector<std::string>{}) << source;
  }
}

}  // namespace
}  // namespace kora::testing
