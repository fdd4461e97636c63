// The real kora-link against faults from outside: a file size limit, a link killed while it
// writes, outputs that are one file under two names or an input, special files and symbolic
// links as outputs, a section past FFFF and floods of errors of one kind. Targets that
// cannot be replaced are in write_faults_test, in-process and on the real program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link_support.h"
#include "support/program_run.h"

namespace kora::link::testing {
namespace {

namespace fs = std::filesystem;
using kora::testing::ProgramOptions;
using kora::testing::ProgramRun;
using kora::testing::ScratchDirectory;

// The modules of the tests: a, b and c, and big with 4 KiB of data (an image of 11 KiB
// beside a map of less than 1 KiB).
const Files& modules() {
  static const Files objects = [] {
    Files sources = three_sources();
    std::string big = "       IDT  'BIG'\n";
    for (int row = 0; row < 256; ++row) big += "       DATA >1234,>5678,>9ABC,>DEF0,1,2,3,4\n";
    sources["big.asm"] = big;
    return assemble_modules(sources);
  }();
  return objects;
}

// The modules, and the outputs of an earlier good link that a failure must leave as they were.
void prepare(const ScratchDirectory& dir) {
  for (const auto& [name, text] : modules()) dir.write(name, text);
  fs::create_directory(dir.path("sub"));
  dir.write("rom.hex", "earlier image\n");
  dir.write("rom.map", "earlier map\n");
}

ProgramRun link_in(const ScratchDirectory& dir, const std::vector<std::string>& args,
                   const ProgramOptions& options = {}) {
  return kora::testing::run_program(dir.root(), KORA_LINK_BINARY, args, options);
}

// The names of the staged files that runs left in a directory.
std::vector<std::string> temporaries(const ScratchDirectory& dir, const std::string& sub = ".") {
  std::vector<std::string> found;
  for (const std::string& name : dir.files_in(sub)) {
    if (name.find(".kora-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Lets the program meet a file size limit: the write that passes it fails ("File too large"),
// or kills the program when the signal that comes with it is not ignored.
std::function<bool()> file_size_limit(rlim_t bytes, bool kills) {
  return [bytes, kills] {
    const rlimit limit{bytes, bytes};
    const rlimit no_core{0, 0};
    if (!kills && ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return false;
    return ::setrlimit(RLIMIT_CORE, &no_core) == 0 && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

struct FaultCase {
  std::string name;
  std::function<void(const ScratchDirectory&)> setup;  // beside prepare()
  std::vector<std::string> args;
  std::string err;
};

// Runs each case in a directory of its own: status 1, the message, and every file, link and
// directory exactly as before the run, with no temporary file left.
void expect_every_file_as_it_was(const std::vector<FaultCase>& cases,
                                 const ProgramOptions& options = {}) {
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    prepare(dir);
    if (c.setup) c.setup(dir);
    const auto before = dir.snapshot();
    const ProgramRun run = link_in(dir, c.args, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(kora::testing::changes(before, dir.snapshot()), "");
  }
}

TEST(LinkFaults, AFailedLinkLeavesEveryFileAsItWas) {
  expect_every_file_as_it_was({
      {"an unresolved reference",
       nullptr,
       {"-o", "rom.hex", "--map", "rom.map", "a.mpo", "b.mpo"},
       "kora-link: error: unresolved reference to TABLE from a.mpo, b.mpo\n"},
      {"the map as the image spelt another way",
       nullptr,
       {"-o", "rom.hex", "--map", "./rom.hex", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map './rom.hex' is the same file as the image 'rom.hex'\n"},
      {"the map as a hard link to the image",
       [](const ScratchDirectory& d) { fs::create_hard_link(d.path("rom.hex"), d.path("h.map")); },
       {"-o", "rom.hex", "--map", "h.map", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map 'h.map' is the same file as the image 'rom.hex'\n"},
      {"the map as a symbolic link to the image",
       [](const ScratchDirectory& d) { fs::create_symlink("rom.hex", d.path("s.map")); },
       {"-o", "rom.hex", "--map", "s.map", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map 's.map' is the same file as the image 'rom.hex'\n"},
      {"the map as a link to the image still to be made",
       [](const ScratchDirectory& d) { fs::create_symlink("sub/../new.hex", d.path("n.map")); },
       {"-o", "new.hex", "--map", "n.map", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map 'n.map' is the same file as the image 'new.hex'\n"},
      {"the map as an input",
       nullptr,
       {"-o", "rom.hex", "--map", "./b.mpo", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map './b.mpo' is the same file as the input 'b.mpo'\n"},
      {"the image as a link to an input",
       [](const ScratchDirectory& d) { fs::create_symlink("c.mpo", d.path("c.hex")); },
       {"-o", "c.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the image 'c.hex' is the same file as the input 'c.mpo'\n"},
      {"a relocatable section past FFFF",
       nullptr,
       {"--base", ">FFF8", "-o", "rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       "b.mpo: error: relocatable section runs past >FFFF (ends at >10004)\n"},
  });
}

TEST(LinkFaults, AWriteFailureOnARegularFileLeavesEveryFileAsItWas) {
  // Past 4 KiB a write fails: the map is complete, the image is not.
  ProgramOptions limited;
  limited.in_child = file_size_limit(4096, false);
  expect_every_file_as_it_was({{"the image past the file size limit after the map was written",
                                nullptr,
                                {"-o", "rom.hex", "--map", "rom.map", "big.mpo"},
                                "rom.hex: error: cannot write: File too large\n"}},
                              limited);
}

TEST(LinkFaults, TheLinkAfterAKilledOneClearsItsTemporaries) {
  ScratchDirectory dir;
  prepare(dir);
  const std::vector<std::string> args = {"-o", "rom.hex", "--map", "rom.map", "big.mpo"};
  // Killed while it writes the image: the map's new version is complete, the image's is not.
  ProgramOptions limited;
  limited.in_child = file_size_limit(4096, true);
  const ProgramRun killed = link_in(dir, args, limited);
  EXPECT_EQ(killed.signal, SIGXFSZ);
  EXPECT_EQ(dir.read("rom.hex"), "earlier image\n");
  EXPECT_EQ(dir.read("rom.map"), "earlier map\n");
  EXPECT_EQ(temporaries(dir).size(), 2u) << "both new versions were on their way";

  const ProgramRun next = link_in(dir, args);
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(dir.read("rom.hex").substr(0, 21), ":10000000123456789ABC");
  EXPECT_EQ(dir.read("rom.map").substr(0, 14), "KORA link map\n");
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

TEST(LinkFaults, SpecialFilesAreWrittenInPlaceAndLinksReplaceTheirTargets) {
  ScratchDirectory dir;
  prepare(dir);
  ProgramRun good =
      link_in(dir, {"-o", "good.hex", "--map", "good.map", "a.mpo", "b.mpo", "c.mpo"});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string image = dir.read("good.hex");
  const std::string map = dir.read("good.map");

  // An image to nowhere still gives its map.
  ProgramRun nowhere = link_in(
      dir, {"-o", "/dev/null", "--format", "ihex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"});
  ASSERT_EQ(nowhere.status, 0) << nowhere.err;
  EXPECT_EQ(dir.read("rom.map"), map);
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // Both outputs to nowhere: a special file is no file that one output would take from the
  // other.
  fs::create_symlink("/dev/null", dir.path("null.map"));
  ProgramRun both = link_in(
      dir, {"-o", "/dev/null", "--format", "ihex", "--map", "null.map", "a.mpo", "b.mpo", "c.mpo"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_TRUE(fs::is_symlink(dir.path("null.map")));

  // A map into a FIFO: written into it, and the FIFO stays one. The map is smaller than the
  // FIFO's buffer, so the link ends before the reading.
  ASSERT_EQ(::mkfifo(dir.path("fifo.map").c_str(), 0600), 0);
  const int reader = ::open(dir.path("fifo.map").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ProgramRun fifo = link_in(dir, {"-o", "rom.hex", "--map", "fifo.map", "a.mpo", "b.mpo", "c.mpo"});
  ASSERT_EQ(fifo.status, 0) << fifo.err;
  std::string through(map.size() + 1, '\0');
  EXPECT_EQ(::read(reader, through.data(), through.size()), static_cast<ssize_t>(map.size()));
  ::close(reader);
  EXPECT_EQ(through.substr(0, map.size()), map);
  EXPECT_EQ(dir.read("rom.hex"), image);
  EXPECT_TRUE(fs::is_fifo(dir.path("fifo.map")));

  // The image on standard output into a pipe.
  ProgramRun piped = kora::testing::run_program(
      dir.root(), "/bin/sh",
      {"-c", std::string("'") + KORA_LINK_BINARY +
                 "' -o /dev/stdout --format ihex a.mpo b.mpo c.mpo | cat >piped.hex"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(dir.read("piped.hex"), image);

  // Symbolic links: the files they lead to are replaced, in their own directory, and stay
  // reached through the links.
  fs::create_symlink("sub/real.hex", dir.path("link.hex"));
  dir.write("sub/real.map", "earlier map\n");
  fs::create_symlink("sub/real.map", dir.path("link.map"));
  ProgramRun linked =
      link_in(dir, {"-o", "link.hex", "--map", "link.map", "a.mpo", "b.mpo", "c.mpo"});
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(dir.path("link.hex")));
  EXPECT_TRUE(fs::is_symlink(dir.path("link.map")));
  EXPECT_EQ(dir.read("sub/real.hex"), image);
  EXPECT_EQ(dir.read("sub/real.map"), map);
  EXPECT_EQ(dir.files_in("sub"), (std::vector<std::string>{"real.hex", "real.map"}));
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

TEST(LinkFaults, AFloodOfOneErrorEndsInACount) {
  // 3000 names defined, or referred to and defined nowhere, in a module given twice.
  std::string defining;
  std::string referring;
  for (int i = 0; i < 3000; ++i) {
    defining += "       DEF  N" + std::to_string(i) + "\nN" + std::to_string(i) + " BYTE 0\n";
    referring += "       REF  N" + std::to_string(i) + "\n";
  }
  ScratchDirectory dir;
  for (const auto& [name, text] : assemble_modules({{"d.asm", defining}, {"r.asm", referring}})) {
    dir.write(name, text);
  }
  struct Case {
    std::string module;
    std::string summary;
  };
  const Case cases[] = {{"d.mpo", "kora-link: error: 2950 more duplicate definitions\n"},
                        {"r.mpo", "kora-link: error: 2950 more unresolved references\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const ProgramRun run = link_in(dir, {"-o", "out.hex", c.module, c.module});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 51);
    ASSERT_GE(run.err.size(), c.summary.size());
    EXPECT_EQ(run.err.substr(run.err.size() - c.summary.size()), c.summary);
    EXPECT_FALSE(dir.exists("out.hex"));
  }
}

}  // namespace
}  // namespace kora::link::testing
