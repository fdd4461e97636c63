// The options a build loop runs kora with: --werror fails a source with warnings,
// --no-object-on-error leaves no object of a failed source for make to link, --quiet keeps
// standard error for what matters; and real make on a small project with them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kWarning = " BYTE 300\n";  // Value truncated
const std::string kError = " MOVE\n";        // Invalid opcode

struct StreamCase {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  int status;
  std::string err;
};

// Exit status and standard error under --werror and --quiet; the listing and the object
// file are those of the same run without them.
TEST(BuildLoopOptions, WerrorAndQuiet) {
  const StreamCase cases[] = {
      {"a warning alone passes",
       {"t"},
       {{"t.asm", kWarning}},
       0,
       kBanner + "t.asm\nAssembly complete 0 Errors 1 Warnings\n"},
      {"--werror: a warning fails the source",
       {"--werror", "t"},
       {{"t.asm", kWarning}},
       1,
       kBanner + "t.asm\nAssembly complete 0 Errors 1 Warnings\n"},
      {"--werror says so in the gnu stream",
       {"--werror", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning + kError}},
       1,
       kBanner +
           "t.asm\nt.asm:1:7: warning: Value truncated: >012C becomes >2C\nt.asm:2:2: error: "
           "Invalid opcode MOVE\n" +
           "Assembly complete 1 Errors 1 Warnings\nt.asm: error: warnings treated as errors\n"},
      {"--werror without warnings",
       {"--werror", "t"},
       {{"t.asm", " NOP\n"}},
       0,
       kBanner + "t.asm\n" + kClean},
      {"--quiet: nothing for a clean source", {"--quiet", "t"}, {{"t.asm", " NOP\n"}}, 0, ""},
      {"--quiet: the warnings of the gnu stream still print",
       {"--quiet", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning}},
       0,
       "t.asm:1:7: warning: Value truncated: >012C becomes >2C\n"},
      {"--quiet: a failed source is named with its summary",
       {"--quiet", "a", "b", "c"},
       {{"a.asm", " NOP\n"}, {"b.asm", kError}, {"c.asm", kWarning}},
       1,
       "b.asm\nAssembly complete 1 Errors 0 Warnings\n"},
      {"--quiet --werror: a warning fails",
       {"--quiet", "--werror", "--diagnostics=gnu", "t"},
       {{"t.asm", kWarning}},
       1,
       "t.asm:1:7: warning: Value truncated: >012C becomes >2C\nt.asm\nAssembly complete 0 Errors "
       "1 Warnings\n"
       "t.asm: error: warnings treated as errors\n"},
      {"--quiet: no banner before an illegal option",
       {"--quiet", "-q", "t"},
       {{"t.asm", " NOP\n"}},
       1,
       "KORA: illegal option q\n" + kUsage},
      {"--quiet: fatal errors still print",
       {"--quiet", "t"},
       {{"t.asm", " COPY none\n"}},
       1,
       "File: NONE\n" + kAbnormal},
  };
  for (const StreamCase& c : cases) {
    const AssemblyRun run = run_kora(c.files, c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    std::vector<std::string> plain_args;
    for (const std::string& arg : c.args) {
      if (arg != "--werror" && arg != "--quiet") plain_args.push_back(arg);
    }
    const AssemblyRun plain = run_kora(c.files, plain_args);
    EXPECT_EQ(run.out, plain.out) << c.name;
    EXPECT_EQ(run.files.files, plain.files.files) << c.name;
  }
}

struct ObjectCase {
  std::string name;
  std::vector<std::string> args;
  std::string source;
  bool object_left;  // a new t.mpo, rather than none
};

// A source that fails leaves no object file, and the earlier one is gone too, so that make
// builds it again; its listing is written all the same.
TEST(BuildLoopOptions, NoObjectOnError) {
  const std::string earlier = "earlier object\n";
  const ObjectCase cases[] = {
      {"an error", {"--no-object-on-error", "t"}, kError, false},
      {"a clean source", {"--no-object-on-error", "t"}, " NOP\n", true},
      {"a warning", {"--no-object-on-error", "t"}, kWarning, true},
      {"a warning under --werror", {"--werror", "--no-object-on-error", "t"}, kWarning, false},
      {"without the option the object stays", {"t"}, kError, true},
  };
  for (const ObjectCase& c : cases) {
    const AssemblyRun run = run_kora({{"t.asm", c.source}, {"t.mpo", earlier}}, c.args);
    const AssemblyRun plain = run_kora({{"t.asm", c.source}}, {"t"});
    EXPECT_EQ(run.files.files.count("t.mpo"), c.object_left ? 1u : 0u) << c.name;
    if (c.object_left) {
      EXPECT_EQ(run.file("t.mpo"), plain.file("t.mpo")) << c.name;
    }
    EXPECT_EQ(run.file("t.lst"), plain.file("t.lst")) << c.name;
    EXPECT_EQ(run.err, plain.err) << c.name;
  }
}

// Only the object of the source that failed goes; a link loses its target, not itself; -o
// leaves the object file alone; one that cannot be removed ends the run.
TEST(BuildLoopOptions, NoObjectOnErrorRemovesOnlyThatObject) {
  {
    const AssemblyRun run = run_kora(
        {{"a.asm", " NOP\n"}, {"b.asm", kError}, {"b.mpo", "earlier"}, {"c.asm", " NOP\n"}},
        {"--no-object-on-error", "--deps", "a", "b", "c"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.file("a.mpo"), "");
    EXPECT_EQ(run.files.files.count("b.mpo"), 0u);
    EXPECT_NE(run.file("b.lst"), "");
    EXPECT_EQ(run.file("b.d"), "b.mpo b.lst: b.asm\n");
    EXPECT_NE(run.file("c.mpo"), "");
  }
  {
    MemoryFileSystem files;
    files.files = {{"t.asm", kError}, {"obj/t.mpo", "earlier"}};
    files.symbolic_links["t.mpo"] = "obj/t.mpo";
    const AssemblyRun run = run_kora_on(std::move(files), {"--no-object-on-error", "t"});
    EXPECT_EQ(run.files.files.count("obj/t.mpo"), 0u);
    EXPECT_EQ(run.files.symbolic_links.count("t.mpo"), 1u);
  }
  {
    const AssemblyRun run =
        run_kora({{"t.asm", kError}, {"t.mpo", "earlier"}}, {"--no-object-on-error", "-o", "t"});
    EXPECT_EQ(run.file("t.mpo"), "earlier");
  }
  {
    MemoryFileSystem files;
    files.files = {{"t.asm", kError}, {"t.mpo", "earlier"}, {"t.lst", "earlier"}};
    files.rename_fails.insert("t.mpo");
    const AssemblyRun run = run_kora_on(std::move(files), {"--no-object-on-error", "t"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete 1 Errors 0 Warnings\n" +
                           "KORA: Fatal error, can't remove: t.mpo\n" + kAbnormal);
    EXPECT_EQ(run.file("t.mpo"), "earlier");
    EXPECT_EQ(run.file("t.lst"), "earlier");
  }
}

// ---------------------------------------------------------------------------------------
// make on a project of two modules linked into one image, built again after an edit.

class MakeBuildLoop : public ::testing::Test, public ScratchDirectory {
 protected:
  void SetUp() override {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
  }

  // make in the project directory, with the flags for kora.
  ProgramRun make(const std::string& flags) const {
    return run_program(root(), "/bin/sh", {"-c", "exec make -s KORA_FLAGS='" + flags + "'"});
  }
  void age(const std::string& name, int seconds) const {
    fs::last_write_time(path(name),
                        fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  }
  bool linked_just_now() const {
    return fs::last_write_time(path("rom.hex")) >
           fs::file_time_type::clock::now() - std::chrono::seconds(30);
  }
};

struct LoopCase {
  std::string flags;
  std::string edit;      // the line the edit adds to io.asm
  bool edit_fails;       // the make after the edit fails
  bool next_make_links;  // the make after that links
};

TEST_F(MakeBuildLoop, AFailedAssemblyIsNeverLinked) {
  const LoopCase cases[] = {
      {"--no-object-on-error", kError, true, false},
      // Without it the object of the failed assembly is newer than its source: linked.
      {"", kError, true, true},
      {"--werror --no-object-on-error", kWarning, true, false},
      {"--no-object-on-error", kWarning, false, false},
  };
  const std::string io = "       IDT  'IO'\n       DEF  PUTS\nPUTS   INC  A\n       RETS\n";
  for (const LoopCase& c : cases) {
    const std::string what = c.flags + " with" + c.edit;
    for (const std::string& name : files_in()) fs::remove_all(path(name));
    write("main.asm",
          "       IDT  'MAIN'\n       REF  PUTS\nMAIN   CALL @PUTS\n       BR   @MAIN\n");
    write("io.asm", io);
    // Without .DELETE_ON_ERROR:, so that the options alone keep the object from the link.
    write("Makefile",
          "rom.hex: main.mpo io.mpo\n"
          "\t" KORA_LINK_BINARY
          " -o $@ main.mpo io.mpo\n"
          "%.mpo: %.asm\n"
          "\t" KORA_BINARY
          " --quiet --deps $(KORA_FLAGS) $<\n"
          "-include $(wildcard *.d)\n");
    const ProgramRun first = make(c.flags);
    ASSERT_EQ(first.status, 0) << what << first.out << first.err;
    EXPECT_EQ(first.out + first.err, "") << what;
    for (const char* name : {"main.asm", "io.asm", "Makefile", "main.mpo", "io.mpo", "main.lst",
                             "io.lst", "main.d", "io.d"}) {
      age(name, 100);
    }
    age("rom.hex", 60);

    write("io.asm", io + c.edit);
    const ProgramRun edited = make(c.flags);
    EXPECT_EQ(edited.status != 0, c.edit_fails) << what << edited.err;
    EXPECT_EQ(linked_just_now(), !c.edit_fails) << what;
    if (!c.edit_fails) continue;
    EXPECT_NE(edited.err.find("io.asm\nAssembly complete"), std::string::npos) << edited.err;
    EXPECT_EQ(exists("io.mpo"), c.next_make_links) << what;
    age("rom.hex", 60);
    const ProgramRun again = make(c.flags);
    EXPECT_EQ(again.status == 0, c.next_make_links) << what << again.err;
    EXPECT_EQ(linked_just_now(), c.next_make_links) << what;
  }
}

}  // namespace
}  // namespace kora::testing
