// The real kora program as a user runs it: real files in a temporary directory, the exit
// status, standard output and standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/assembly_run.h"
#include "support/program_run.h"
#include "support/sanitized.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

using Result = ProgramRun;

class EndToEnd : public ::testing::Test, public ScratchDirectory {
 protected:
  // Runs kora in the directory; env replaces SOURCE_DATE_EPOCH (none when empty). With
  // merged, standard output and standard error share one file, read into out.
  Result run(const std::vector<std::string>& args, const std::string& env = kEpoch,
             bool merged = false, rlim_t address_space = RLIM_INFINITY) const {
    return run_program(root(), KORA_BINARY, args, {env, merged, address_space, {}, {}});
  }
};

std::string page_header(const std::string& program_id, const std::string& date) {
  return program_id + "    VORTAN8 Assembler PC 4.0               " + date + "\n" +
         std::string(60, ' ') + "    PAGE 0001\n\n";
}

TEST_F(EndToEnd, CleanRun) {
  write("prog.asm", " IDT 'PROG'\n BYTE 1,2,3\n");
  const Result r = run({"prog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kBanner + "prog.asm\n" + kClean);
  EXPECT_EQ(read("prog.mpo"),
            "K0003PROG    A0000B0102*037FA70F\n"
            ":      PROG      Mar05 97  14:07:09    KORA       VERSION PC 4.0\n");
  EXPECT_EQ(check_object_file(read("prog.mpo")), std::vector<std::string>{});
  EXPECT_EQ(read("prog.lst"), page_header("PROG    ", "Wed Mar 05 14:07:09 1997") +
                                  std::string(18, ' ') + " IDT 'PROG'\n" +
                                  " 0000 01 02 03     BYTE 1,2,3\n\n" + kClean);
}

TEST_F(EndToEnd, OutputsGoBesideASourceInADottedDirectory) {
  fs::create_directory(path("v1.2"));
  write("v1.2/prog.asm", " BYTE 1\n");
  const Result r = run({"./v1.2/prog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "./v1.2/prog.asm\n" + kClean);
  EXPECT_EQ(check_object_file(read("v1.2/prog.mpo")), std::vector<std::string>{});
  EXPECT_NE(read("v1.2/prog.lst"), "");
  EXPECT_EQ(files_in(), std::vector<std::string>{"v1.2"});
}

TEST_F(EndToEnd, UsageAndHelp) {
  Result r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(r.err.find("Usage:\n  kora [-?bdfhlnortwx] source_file(s)\n"), std::string::npos);

  write("t.asm", " BYTE 1\n");
  r = run({"-Qh", "t.asm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(kBanner.size(), 31), "KORA: illegal option Q\nOptions:");
  EXPECT_EQ(files_in(), std::vector<std::string>{"t.asm"});
}

// Two sources: each has its own symbols, counts and pages; the heading of the undefined
// symbols appears in the first listing that has one, and only there.
TEST_F(EndToEnd, TwoSourcesInOneRun) {
  write("a.asm", "HERE BYTE 1\n DATA GHOST\n");
  write("b.asm", " DATA HERE\n DATA GHOST\n BYTE >100\n");
  const Result r = run({"a", "b.asm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kBanner + "a.asm\nAssembly complete 1 Errors 0 Warnings\n" +
                       "b.asm\nAssembly complete 2 Errors 1 Warnings\n");
  const std::string a = read("a.lst");
  const std::string b = read("b.lst");
  const std::string a_tail =
      "\nAssembly complete 1 Errors 0 Warnings\n\nUndefined symbols:\nGHOST \n";
  const std::string b_tail = "\nAssembly complete 2 Errors 1 Warnings\nHERE  \nGHOST \n";
  ASSERT_GT(a.size(), a_tail.size());
  ASSERT_GT(b.size(), b_tail.size());
  EXPECT_EQ(a.substr(a.size() - a_tail.size()), a_tail);
  EXPECT_EQ(b.substr(b.size() - b_tail.size()), b_tail);
  const std::string header = page_header("NO$IDT  ", "Wed Mar 05 14:07:09 1997");
  EXPECT_EQ(a.substr(0, header.size()), header);
  EXPECT_EQ(b.substr(0, header.size()), header);
  EXPECT_EQ(check_object_file(read("a.mpo")), std::vector<std::string>{});
  EXPECT_EQ(check_object_file(read("b.mpo")), std::vector<std::string>{});
}

TEST_F(EndToEnd, NoObjectAndNoListing) {
  write("t.asm", " BYTE 1\n DATA GHOST\n BYTE >1FF\n");
  const Result r = run({"-o", "-l", "t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\nAssembly complete 1 Errors 1 Warnings\n");
  EXPECT_EQ(r.out, std::string(18, ' ') + " DATA GHOST\n *********  Undefined symbol\n" +
                       std::string(18, ' ') +
                       " BYTE >1FF\n *********  WARNING - Value truncated\n");
  EXPECT_EQ(files_in(), std::vector<std::string>{"t.asm"});
}

TEST_F(EndToEnd, CopyFiles) {
  // On a file system that tells cases apart, the name as written is found too.
  write("inc.asm", " BYTE 2\n");
  write("t.asm", " BYTE 1\n COPY inc.asm\n");
  Result r = run({"t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "t.asm\n" + kClean);
  EXPECT_EQ(object_code(read("t.mpo")), "01 02");
  EXPECT_EQ(check_object_file(read("t.mpo")), std::vector<std::string>{});

  write("t.asm", " BYTE 1\n COPY nope.asm\n");
  r = run({"t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\nFile: NOPE.ASM\n" + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error in opening copy file\n");

  fs::create_directory(path("sub"));
  write("t.asm", " COPY sub\n");
  r = run({"t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\nFile: SUB\n" + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error in opening copy file\n");
}

// Standard output and standard error keep their order when they go to one place.
TEST_F(EndToEnd, MessagesInOrderOnOneTerminal) {
  write("t.asm", " DATA GHOST\n COPY nope\n");
  Result r = run({"-l", "t"}, kEpoch, true);
  EXPECT_EQ(r.status, 1);
  // The COPY file is missing in pass 1 already, before any line is printed.
  EXPECT_EQ(r.out,
            kBanner + "t.asm\nFile: NOPE\n *********  Error in opening copy file\n" + kAbnormal);
  write("t.asm", " DATA GHOST\n");
  write("u.asm", " DATA GHOST\n");
  r = run({"-l", "t", "u"}, kEpoch, true);
  const auto one = [](const std::string& source) {
    return source + "\n" + std::string(18, ' ') +
           " DATA GHOST\n *********  Undefined symbol\n"
           "Assembly complete 1 Errors 0 Warnings\n";
  };
  EXPECT_EQ(r.out, kBanner + one("t.asm") + one("u.asm"));
}

// The object file opened before is dropped: the earlier one stays, and no new file is left.
TEST_F(EndToEnd, OutputFileThatCannotBeOpened) {
  write("t.asm", " BYTE 1\n");
  write("t.mpo", "earlier object\n");
  fs::create_directory(path("t.lst"));
  const Result r = run({"t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "KORA: Fatal error, can't open: t.lst\n" + kAbnormal);
  EXPECT_EQ(read("t.mpo"), "earlier object\n");
  EXPECT_EQ(files_in(), (std::vector<std::string>{"t.asm", "t.lst", "t.mpo"}));
}

TEST_F(EndToEnd, DirectoryAsTheSource) {
  fs::create_directory(path("d.asm"));
  for (const char* argument : {"d.asm", "d"}) {
    const Result r = run({argument});
    EXPECT_EQ(r.status, 1) << argument;
    EXPECT_EQ(r.err, kBanner + "KORA: Fatal error, can't open: d.asm\n" + kAbnormal) << argument;
    EXPECT_EQ(files_in(), std::vector<std::string>{"d.asm"}) << argument;
  }
}

TEST_F(EndToEnd, OutputFileThatIsTheSource) {
  write("prog.asm", " BYTE 1\n");
  fs::create_symlink("prog.asm", path("prog.lst"));
  Result r = run({"prog"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            kBanner + "KORA: Fatal error, output file is the source: prog.lst\n" + kAbnormal);
  EXPECT_EQ(read("prog.asm"), " BYTE 1\n");
  EXPECT_FALSE(exists("prog.mpo"));

  write("x.mpo", " BYTE 1\n");
  r = run({"x.mpo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "KORA: Fatal error, output file is the source: x.mpo\n" + kAbnormal);
  EXPECT_EQ(read("x.mpo"), " BYTE 1\n");
  EXPECT_FALSE(exists("x.lst"));

  // A hard link is the same file under another name.
  fs::remove(path("prog.lst"));
  fs::create_hard_link(path("prog.asm"), path("prog.mpo"));
  r = run({"prog.asm"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            kBanner + "KORA: Fatal error, output file is the source: prog.mpo\n" + kAbnormal);
  EXPECT_EQ(read("prog.asm"), " BYTE 1\n");
}

class FullDevice : public EndToEnd {
 protected:
  void SetUp() override {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EndToEnd::SetUp();
  }
};

// The object file was complete when the listing failed, but the source failed: the earlier
// object file stays, and the device stays a device.
TEST_F(FullDevice, ListingCannotBeWritten) {
  write("t.asm", " BYTE 1,2,3\n");
  write("t.mpo", "earlier object\n");
  fs::create_symlink("/dev/full", path("t.lst"));
  const Result r = run({"t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\n" + kClean + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error writing to list file\n");
  EXPECT_EQ(read("t.mpo"), "earlier object\n");
  EXPECT_EQ(files_in(), (std::vector<std::string>{"t.asm", "t.lst", "t.mpo"}));
  EXPECT_EQ(fs::read_symlink(path("t.lst")), "/dev/full");
}

TEST_F(FullDevice, ObjectFileCannotBeWritten) {
  write("t.asm", " BYTE 1,2,3\n");
  write("t.lst", "earlier listing\n");
  fs::create_symlink("/dev/full", path("t.mpo"));
  const Result r = run({"t"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\n" + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error writing to object file\n");
  EXPECT_EQ(read("t.lst"), "earlier listing\n");
  EXPECT_EQ(files_in(), (std::vector<std::string>{"t.asm", "t.lst", "t.mpo"}));
}

// The failure shows in the middle of pass 2: a listing written in place (a FIFO) has the
// lines up to there.
TEST_F(FullDevice, FatalErrorInTheMiddleOfTheListing) {
  std::string source;
  for (int i = 0; i < 20000; ++i) source += " DATA >1234,>5678\n";
  source += "LAST BYTE 9\n";
  write("t.asm", source);
  fs::create_symlink("/dev/full", path("t.mpo"));
  FifoCapture listing_fifo(path("t.lst"));
  const Result r = run({"t"});
  const std::string listing = listing_fifo.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\n" + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error writing to object file\n");
  EXPECT_NE(listing.find(" 0000 12 34 56 78  DATA >1234,>5678\n"), std::string::npos);
  EXPECT_EQ(listing.find("LAST"), std::string::npos);
}

// A line longer than the memory there is: an error that says so, not a crash.
TEST_F(EndToEnd, LineLongerThanTheMemory) {
#ifdef KORA_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit allows";
#endif
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  fs::create_symlink("/dev/zero", path("z.asm"));
  write("z.mpo", "earlier object\n");
  const Result r = run({"z"}, kEpoch, false, rlim_t{1} << 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            kBanner + "z.asm\nKORA: Fatal error, line too long for memory: z.asm\n" + kAbnormal);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read("z.mpo"), "earlier object\n");
  EXPECT_EQ(files_in(), (std::vector<std::string>{"z.asm", "z.mpo"}));
}

TEST_F(EndToEnd, SourceDateEpoch) {
  write("t.asm", " IDT 'when'\n");
  Result r = run({"t"}, "SOURCE_DATE_EPOCH=915148800");
  EXPECT_EQ(r.status, 0);
  const std::string header = page_header("when    ", "Fri Jan 01 00:00:00 1999");
  EXPECT_EQ(read("t.lst").substr(0, header.size()), header);
  const std::string mpo = read("t.mpo");
  EXPECT_EQ(mpo.substr(mpo.find('\n') + 1),
            ":      when      Jan01 99  00:00:00    KORA       VERSION PC 4.0\n");

  // The last second the date text can show.
  r = run({"t"}, "SOURCE_DATE_EPOCH=253402300799");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read("t.lst").substr(0, header.size()),
            page_header("when    ", "Fri Dec 31 23:59:59 9999"));

  // Anything but a non-negative decimal integer up to the end of the year 9999 leaves the
  // local time.
  for (const char* env : {"SOURCE_DATE_EPOCH=-1", "SOURCE_DATE_EPOCH=12x", "SOURCE_DATE_EPOCH=", "",
                          "SOURCE_DATE_EPOCH=253402300800", "SOURCE_DATE_EPOCH=9223372036854775808",
                          "SOURCE_DATE_EPOCH=99999999999999999999999999"}) {
    r = run({"t"}, env);
    EXPECT_EQ(r.status, 0) << env;
    const std::string first_line = read("t.lst").substr(0, read("t.lst").find('\n'));
    ASSERT_EQ(first_line.size(), 75u) << env;
    EXPECT_GE(first_line.substr(71), "2025") << env << ": " << first_line;
    EXPECT_EQ(first_line.substr(54, 1) + first_line.substr(58, 1) + first_line.substr(61, 1) +
                  first_line.substr(64, 1) + first_line.substr(67, 1) + first_line.substr(70, 1),
              "   :: ")
        << env << ": " << first_line;
  }
}

}  // namespace
}  // namespace kora::testing
