// The Debian package as a user gets it: cpack builds it from this build tree, dpkg
// unpacks it into a temporary root, and the kora found there assembles the bundled
// example to the outputs of its golden case; lintian finds nothing to report in it, and
// mandoc nothing in the manual pages it carries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"

extern char** environ;

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs argv in cwd with SOURCE_DATE_EPOCH fixed at 5 March 1997, 14:07:09 UTC.
Result run(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& scratch) {
  const fs::path out_path = scratch / "run.out";
  const fs::path err_path = scratch / "run.err";
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0) environment.emplace_back(*e);
  }
  environment.emplace_back("SOURCE_DATE_EPOCH=857570829");
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) ::_exit(127);
    if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) ::_exit(127);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  Result result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_whole(out_path);
  result.err = read_whole(err_path);
  return result;
}

// The manual pages of the source tree.
const fs::path kManualPages = fs::path(KORA_SOURCE_DIR) / "man";

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    cpack_ = on_path("cpack");
    dpkg_ = on_path("dpkg");
    if (cpack_.empty() || dpkg_.empty()) GTEST_SKIP() << "cpack or dpkg is not available";
    char name[] = "/tmp/kora_package_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Builds the package from this build tree into dir_; "" when that fails.
  fs::path build_package() {
    // The build tree is the directory of the kora program (or one above it).
    fs::path build = fs::path(KORA_BINARY).parent_path();
    if (!fs::exists(build / "CPackConfig.cmake")) build = build.parent_path();
    EXPECT_TRUE(fs::exists(build / "CPackConfig.cmake")) << build;
    const fs::path packages = dir_ / "packages";
    const Result packed = run({cpack_, "-G", "DEB", "--config",
                               (build / "CPackConfig.cmake").string(), "-B", packages.string()},
                              build, dir_);
    EXPECT_EQ(packed.status, 0) << packed.out << packed.err;
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(packages)) {
      if (entry.path().extension() == ".deb") debs.push_back(entry.path());
    }
    EXPECT_EQ(debs.size(), 1u) << packed.out;
    return debs.size() == 1 ? debs[0] : fs::path();
  }

  std::string cpack_;
  std::string dpkg_;
  fs::path dir_;
};

TEST_F(Package, InstalledKoraAssemblesTheBundledExample) {
  const fs::path deb = build_package();
  ASSERT_FALSE(deb.empty());

  const Result fields =
      run({on_path("dpkg-deb"), "--field", deb.string(), "Package", "Version"}, dir_, dir_);
  EXPECT_EQ(fields.out, "Package: kora\nVersion: 4.0\n") << fields.err;

  const fs::path root = dir_ / "root";
  const Result unpacked = run({dpkg_, "-x", deb.string(), root.string()}, dir_, dir_);
  ASSERT_EQ(unpacked.status, 0) << unpacked.out << unpacked.err;

  const fs::path usr = root / "usr";
  for (const char* program : {"kora", "kora-link", "kora-dump", "kora-sim", "kora-lsp"}) {
    EXPECT_EQ(::access((usr / "bin" / program).c_str(), X_OK), 0) << program;
  }
  // The manual pages as they are in the source tree, compressed.
  for (const char* page : {"man1/kora.1", "man1/kora-link.1", "man1/kora-dump.1", "man1/kora-sim.1",
                           "man1/kora-lsp.1", "man5/kora-mpo.5"}) {
    const fs::path installed = usr / "share/man" / (std::string(page) + ".gz");
    const Result text = run({on_path("gzip"), "-dc", installed.string()}, dir_, dir_);
    EXPECT_EQ(text.status, 0) << page << ": " << text.err;
    EXPECT_FALSE(text.out.empty()) << page;
    EXPECT_EQ(text.out, read_whole(kManualPages / fs::path(page).filename())) << page;
  }
  const std::string kora = (usr / "bin/kora").string();
  const Result version = run({kora, "--version"}, dir_, dir_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "KORA PC 4.0\n");

  // The example as installed, in a directory of its own: its COPY file is found beside it.
  const fs::path work = dir_ / "work";
  fs::create_directories(work / "examples");
  for (const char* file : {"monitor.asm", "ports.equ"}) {
    fs::copy_file(usr / "share/doc/kora/examples" / file, work / "examples" / file);
  }
  // Its golden outputs, wherever it is assembled from.
  const fs::path golden = (fs::path(KORA_FIXTURES_DIR) / "../../golden/example").lexically_normal();
  const std::pair<fs::path, std::string> places[] = {{work, "examples/monitor.asm"},
                                                     {work / "examples", "monitor.asm"},
                                                     {dir_, "work/examples/monitor.asm"}};
  for (const auto& [cwd, source] : places) {
    fs::remove(work / "examples/monitor.mpo");
    fs::remove(work / "examples/monitor.lst");
    const Result assembled = run({kora, "-x", "-n", source}, cwd, dir_);
    EXPECT_EQ(assembled.status, 0) << source << assembled.err;
    EXPECT_EQ(assembled.out, "") << source;
    EXPECT_EQ(assembled.err,
              "VORTAN8 Assembler, Version PC 4.0\n"
              "Copyright (c) 2026 the KORA authors. MIT License.\n\n" +
                  source + "\nAssembly complete 0 Errors 0 Warnings\n");
    EXPECT_EQ(read_whole(work / "examples/monitor.mpo"),
              read_whole(golden / "expected.monitor.mpo"))
        << source;
    EXPECT_EQ(read_whole(work / "examples/monitor.lst"),
              read_whole(golden / "expected.monitor.lst"))
        << source;
  }

  // The installed object tools read what the installed assembler wrote.
  const Result checked =
      run({(usr / "bin/kora-dump").string(), "--check", "examples/monitor.mpo"}, work, dir_);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

// lintian reports no error and no warning: a changelog, compressed manual pages, a
// maintainer it can write to and an extended description.
TEST_F(Package, LintianReportsNothing) {
  const std::string lintian = on_path("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
  const fs::path deb = build_package();
  ASSERT_FALSE(deb.empty());
  const Result linted = run({lintian, "--fail-on", "error,warning", deb.string()}, dir_, dir_);
  EXPECT_EQ(linted.status, 0) << linted.out << linted.err;
  EXPECT_EQ(linted.out, "");
}

// mandoc finds nothing in the manual pages, its style hints included, but for lines longer
// than 80 bytes: the pages are written at the width of the sources, and a reader's man
// fills the text to the terminal anyway.
TEST(ManualPages, MandocLintIsClean) {
  const std::string mandoc = on_path("mandoc");
  if (mandoc.empty()) GTEST_SKIP() << "mandoc is not installed";
  char name[] = "/tmp/kora_mandoc_XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const fs::path scratch = name;
  std::vector<std::string> pages;
  for (const auto& entry : fs::directory_iterator(kManualPages)) pages.push_back(entry.path());
  ASSERT_FALSE(pages.empty());
  for (const std::string& page : pages) {
    const Result linted = run({mandoc, "-Tlint", "-Wstyle", page}, scratch, scratch);
    // 1 for the long lines, 2 and up for errors, a failed start among them.
    EXPECT_LE(linted.status, 1) << page;
    std::istringstream messages(linted.out + linted.err);
    for (std::string message; std::getline(messages, message);) {
      if (message.find("STYLE: input text line longer than 80 bytes") == std::string::npos) {
        ADD_FAILURE() << message;
      }
    }
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace kora::testing
