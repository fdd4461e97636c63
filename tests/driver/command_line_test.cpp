// The command line: option letters, the help and usage texts, illegal options, the naming
// of the source, object and listing files, several sources in one run, and the exit status.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "driver/options.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

const std::string kHelp =
    "Options:\n"
    " -b,d,t  Truncate listing for BYTE, DATA, and TEXT\n"
    " -f      Truncate listing for BYTE and DATA and TEXT\n"
    " -l      No listing\n"
    " -n      Lines in listing file\n"
    " -o      No object file\n"
    " -r,x    Cross reference map (r = reduced)\n"
    " -h,?    List help\n"
    " -w      No warnings\n"
    "\n";

// The options a command line sets, as a string of the letters of the flags that are on
// (o and l name the outputs that are written, the others the listing options).
std::string flags_of(const Options& o) {
  std::string s;
  if (o.opt_object) s += 'o';
  if (o.opt_listing) s += 'l';
  if (o.opt_byte) s += 'b';
  if (o.opt_data) s += 'd';
  if (o.opt_text) s += 't';
  if (o.opt_line_numbers) s += 'n';
  if (o.opt_no_warnings) s += 'w';
  if (o.opt_xref) s += 'x';
  if (o.opt_reduced_xref) s += 'r';
  return s;
}

struct OptionCase {
  std::vector<std::string> args;
  std::string flags;  // as flags_of writes them
  std::vector<std::string> sources;
};

TEST(CommandLine, OptionLettersInEitherCase) {
  const OptionCase cases[] = {
      {{"t.asm"}, "ol", {"t.asm"}},
      {{"-b", "t.asm"}, "olb", {"t.asm"}},
      {{"-B", "t.asm"}, "olb", {"t.asm"}},
      {{"-d", "t.asm"}, "old", {"t.asm"}},
      {{"-D", "t.asm"}, "old", {"t.asm"}},
      {{"-t", "t.asm"}, "olt", {"t.asm"}},
      {{"-T", "t.asm"}, "olt", {"t.asm"}},
      {{"-f", "t.asm"}, "olbdt", {"t.asm"}},
      {{"-F", "t.asm"}, "olbdt", {"t.asm"}},
      {{"-l", "t.asm"}, "o", {"t.asm"}},
      {{"-L", "t.asm"}, "o", {"t.asm"}},
      {{"-o", "t.asm"}, "l", {"t.asm"}},
      {{"-O", "t.asm"}, "l", {"t.asm"}},
      {{"-n", "t.asm"}, "oln", {"t.asm"}},
      {{"-N", "t.asm"}, "oln", {"t.asm"}},
      {{"-w", "t.asm"}, "olw", {"t.asm"}},
      {{"-W", "t.asm"}, "olw", {"t.asm"}},
      {{"-x", "t.asm"}, "olx", {"t.asm"}},
      {{"-X", "t.asm"}, "olx", {"t.asm"}},
      {{"-r", "t.asm"}, "olxr", {"t.asm"}},
      {{"-R", "t.asm"}, "olxr", {"t.asm"}},
      // Of r and x the one met last decides, within a group and across groups.
      {{"-rx", "t.asm"}, "olx", {"t.asm"}},
      {{"-xr", "t.asm"}, "olxr", {"t.asm"}},
      {{"-r", "-x", "t.asm"}, "olx", {"t.asm"}},
      {{"-X", "-r", "t.asm"}, "olxr", {"t.asm"}},
      // A group of a lone '-' sets nothing.
      {{"-", "t.asm"}, "ol", {"t.asm"}},
      {{"-lo", "-bn", "t.asm"}, "bn", {"t.asm"}},
      {{"-bdtlnowx", "t.asm"}, "bdtnwx", {"t.asm"}},
      // The first argument without '-' ends the options: every later one is a source.
      {{"a.asm", "-l"}, "ol", {"a.asm", "-l"}},
      {{"-o", "a", "b", "-x"}, "l", {"a", "b", "-x"}},
      {{"-l"}, "o", {}},
  };
  for (const OptionCase& c : cases) {
    std::string err;
    StringOutputStream err_stream(err);
    const CommandLine line = parse_command_line(c.args, err_stream);
    err_stream.flush();
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(flags_of(line.options), c.flags) << what;
    EXPECT_EQ(line.sources, c.sources) << what;
    EXPECT_EQ(err, "") << what;
  }
}

struct UsageCase {
  std::vector<std::string> args;
  std::string err_after_banner;
};

// Illegal letters, no source file, or only options: nothing is assembled, no file is made,
// and the run ends with status 1 after the usage text.
TEST(CommandLine, UsageErrorsAssembleNothing) {
  const UsageCase cases[] = {
      {{}, kUsage},
      {{"-l", "-x"}, kUsage},
      {{"-h"}, kHelp + kUsage},
      {{"-q", "t.asm"}, "KORA: illegal option q\n" + kUsage},
      // The letter is named as typed; the rest of the group is still processed.
      {{"-Qh", "t.asm"}, "KORA: illegal option Q\n" + kHelp + kUsage},
      {{"-hQ", "t.asm"}, kHelp + "KORA: illegal option Q\n" + kUsage},
      {{"-qZ1", "t.asm"},
       "KORA: illegal option q\nKORA: illegal option Z\nKORA: illegal option 1\n" + kUsage},
      // No argument after the illegal group is examined, not even another group.
      {{"-q", "-h", "t.asm"}, "KORA: illegal option q\n" + kUsage},
      {{"-lx", "-bk", "-?", "t.asm"}, "KORA: illegal option k\n" + kUsage},
      {{"-a"}, "KORA: illegal option a\n" + kUsage},
  };
  for (const UsageCase& c : cases) {
    const AssemblyRun run = run_kora({{"t.asm", " BYTE 1\n"}}, c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err, kBanner + c.err_after_banner) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.files.files.size(), 1u) << what << ": a file was made";
  }
}

TEST(CommandLine, HelpWithSourcesAssemblesThem) {
  for (const std::string help : {"-h", "-?", "-H", "-xh?"}) {
    const AssemblyRun run = run_kora({{"t.asm", " BYTE 1\n"}}, {help, "t.asm"});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_EQ(run.err, kBanner + kHelp + (help == "-xh?" ? kHelp : "") + "t.asm\n" + kClean)
        << help;
    EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{}) << help;
  }
}

struct NamingCase {
  std::string argument;
  std::string source;  // the file that is read, as named on standard error
  std::string object;
  std::string listing;
};

TEST(CommandLine, FileNaming) {
  const std::string long_name(85, 'p');
  const NamingCase cases[] = {
      {"prog", "prog.asm", "prog.mpo", "prog.lst"},
      {"prog.src", "prog.src", "prog.mpo", "prog.lst"},
      {"prog.", "prog.", "prog.mpo", "prog.lst"},
      // The first dot of the file name counts.
      {"prog.v2.asm", "prog.v2.asm", "prog.mpo", "prog.lst"},
      // A backslash is no directory separator: the first dot is the extension's.
      {"..\\prog.asm", "..\\prog.asm", ".mpo", ".lst"},
      // Dots in directory names are not extensions.
      {"dir.d/prog", "dir.d/prog.asm", "dir.d/prog.mpo", "dir.d/prog.lst"},
      {"./prog.asm", "./prog.asm", "./prog.mpo", "./prog.lst"},
      {"../src.v1/prog.x", "../src.v1/prog.x", "../src.v1/prog.mpo", "../src.v1/prog.lst"},
      {"dir.d/.hidden", "dir.d/.hidden", "dir.d/.mpo", "dir.d/.lst"},
      // A long name is kept whole.
      {long_name, long_name + ".asm", long_name + ".mpo", long_name + ".lst"},
  };
  for (const NamingCase& c : cases) {
    const AssemblyRun run = run_kora({{c.source, " BYTE 1\n"}}, {c.argument});
    EXPECT_EQ(run.status, 0) << c.argument;
    EXPECT_EQ(run.err, kBanner + c.source + "\n" + kClean) << c.argument;
    EXPECT_EQ(run.file(c.source), " BYTE 1\n") << c.argument;
    EXPECT_EQ(object_code(run.file(c.object)), "01") << c.argument;
    EXPECT_EQ(check_object_file(run.file(c.object)), std::vector<std::string>{}) << c.argument;
    EXPECT_NE(run.file(c.listing).find(" 0000 01           BYTE 1\n"), std::string::npos)
        << c.argument;
    EXPECT_EQ(run.files.files.size(), 3u) << c.argument;
  }
}

// In "kora a.asm -l" the -l is the second source, read from -l.asm.
TEST(CommandLine, OptionLikeArgumentAfterASourceIsASource) {
  const AssemblyRun run =
      run_kora({{"a.asm", " BYTE 1\n"}, {"-l.asm", " BYTE 2\n"}}, {"a.asm", "-l"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kBanner + "a.asm\n" + kClean + "-l.asm\n" + kClean);
  EXPECT_EQ(object_code(run.file("a.mpo")), "01");
  EXPECT_NE(run.file("a.lst"), "");
  EXPECT_EQ(object_code(run.file("-l.mpo")), "02");
  EXPECT_EQ(check_object_file(run.file("-l.mpo")), std::vector<std::string>{});
  EXPECT_NE(run.file("-l.lst"), "");
}

TEST(CommandLine, NoObjectAndNoListing) {
  const std::string source = " BYTE 1\n DATA GHOST\n";
  const AssemblyRun both = run_kora({{"t.asm", source}}, {"-o", "-l", "t.asm"});
  EXPECT_EQ(both.files.files.size(), 1u);
  EXPECT_EQ(both.err, kBanner + "t.asm\nAssembly complete 1 Errors 0 Warnings\n");
  // Without a listing the line that carries the error and its message go to stdout.
  EXPECT_EQ(both.out, std::string(18, ' ') + " DATA GHOST\n *********  Undefined symbol\n");
  EXPECT_EQ(both.status, 1);

  const AssemblyRun no_object = run_kora({{"t.asm", source}}, {"-O", "t.asm"});
  EXPECT_EQ(no_object.file("t.mpo"), "");
  EXPECT_EQ(no_object.files.files.count("t.mpo"), 0u);
  EXPECT_NE(no_object.file("t.lst").find(" *********  Undefined symbol\n"), std::string::npos);
  EXPECT_EQ(no_object.out, "");

  const AssemblyRun no_listing = run_kora({{"t.asm", source}}, {"-L", "t.asm"});
  EXPECT_EQ(no_listing.files.files.count("t.lst"), 0u);
  EXPECT_EQ(object_code(no_listing.file("t.mpo")), "01 C:0000");
  EXPECT_EQ(check_object_file(no_listing.file("t.mpo")), std::vector<std::string>{});
  EXPECT_EQ(no_listing.out, both.out);
}

struct FatalOpenCase {
  std::string name;
  std::vector<std::string> args;
  std::vector<std::string> directories;  // paths that cannot be opened
  std::string err_after_banner;
  std::vector<std::string> files_left;  // every file after the run
  int status = 1;
};

TEST(CommandLine, FilesThatCannotBeOpened) {
  const std::string abnormal = "KORA: Abnormal termination\n";
  const FatalOpenCase cases[] = {
      {"missing source",
       {"nothere"},
       {},
       "KORA: Fatal error, can't open: nothere.asm\n" + abnormal,
       {"t.asm"}},
      {"directory as source",
       {"t.asm"},
       {"t.asm"},
       "KORA: Fatal error, can't open: t.asm\n" + abnormal,
       {}},
      {"object file",
       {"t"},
       {"t.mpo"},
       "KORA: Fatal error, can't open: t.mpo\n" + abnormal,
       {"t.asm"}},
      // The object file was opened before the listing failed, and is dropped with it.
      {"listing file",
       {"t"},
       {"t.lst"},
       "KORA: Fatal error, can't open: t.lst\n" + abnormal,
       {"t.asm"}},
      {"listing file with -o",
       {"-o", "t"},
       {"t.lst"},
       "KORA: Fatal error, can't open: t.lst\n" + abnormal,
       {"t.asm"}},
      {"object file with -l", {"-l", "t"}, {"t.lst"}, "t.asm\n" + kClean, {"t.asm", "t.mpo"}, 0},
      // An output file that is the source is never opened for writing.
      {"object file is the source",
       {"t.mpo"},
       {},
       "KORA: Fatal error, output file is the source: t.mpo\n" + abnormal,
       {"t.asm", "t.mpo"}},
      {"listing file is the source",
       {"t.lst"},
       {},
       "KORA: Fatal error, output file is the source: t.lst\n" + abnormal,
       {"t.asm", "t.lst"}},
  };
  for (const FatalOpenCase& c : cases) {
    MemoryFileSystem files;
    files.files = {{"t.asm", " BYTE 1\n"}, {"t.mpo", " BYTE 1\n"}, {"t.lst", " BYTE 1\n"}};
    // Only the source and the files the case names exist before the run.
    for (const char* name : {"t.mpo", "t.lst"}) {
      if (c.args.back() != name) files.files.erase(name);
    }
    for (const std::string& d : c.directories) {
      files.directories.insert(d);
      files.files[d];
    }
    std::map<std::string, std::string> before(files.files.begin(), files.files.end());
    AssemblyRun run = run_kora_on(std::move(files), c.args);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, kBanner + c.err_after_banner) << c.name;
    std::vector<std::string> left;
    for (const auto& [name, text] : run.files.files) {
      if (run.files.directories.count(name) == 0) left.push_back(name);
    }
    EXPECT_EQ(left, c.files_left) << c.name;
    // The source is never touched.
    for (const std::string& name : {std::string("t.asm"), c.args.back()}) {
      if (before.count(name) != 0 && run.files.directories.count(name) == 0) {
        EXPECT_EQ(run.file(name), before[name]) << c.name << ": " << name;
      }
    }
  }
}

// Output files of a source that was finished stay complete when a later source fails.
TEST(CommandLine, FatalErrorInALaterSourceKeepsEarlierOutputs) {
  const AssemblyRun run = run_kora({{"a.asm", " BYTE 1\n"}}, {"a", "b"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kBanner + "a.asm\n" + kClean +
                         "KORA: Fatal error, can't open: b.asm\nKORA: Abnormal termination\n");
  EXPECT_EQ(check_object_file(run.file("a.mpo")), std::vector<std::string>{});
  EXPECT_NE(run.file("a.lst").find(kClean), std::string::npos);
}

struct StatusCase {
  std::string name;
  std::vector<std::string> options;
  std::string source;
  int status;
  std::string summary;
};

// A run fails when a source recorded an error; warnings alone do not fail it.
TEST(CommandLine, ExitStatus) {
  const StatusCase cases[] = {
      {"clean", {}, " BYTE 1\n", 0, "0 Errors 0 Warnings"},
      {"warning", {}, " BYTE >1FF\n", 0, "0 Errors 1 Warnings"},
      {"suppressed warning", {"-w"}, " BYTE >1FF\n", 0, "0 Errors 1 Warnings"},
      {"error", {}, " DATA GHOST\n", 1, "1 Errors 0 Warnings"},
      {"error without outputs", {"-ol"}, " DATA GHOST\n", 1, "1 Errors 0 Warnings"},
      {"error and warning", {}, " DATA GHOST\n BYTE >1FF\n", 1, "1 Errors 1 Warnings"},
      {"invalid opcode", {}, " NOSUCH\n", 1, "1 Errors 0 Warnings"},
      {"only a trailing-operand warning", {}, " TEXT 'AB',X\n", 0, "0 Errors 1 Warnings"},
  };
  for (const StatusCase& c : cases) {
    const AssemblyRun run = assemble(c.source, c.options);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete " + c.summary + "\n") << c.name;
    if (c.options.empty()) {
      EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{}) << c.name;
    }
  }
}

TEST(CommandLine, ExitStatusOfSeveralSources) {
  const std::map<std::string, std::string> files = {
      {"bad.asm", " DATA GHOST\n"}, {"good.asm", " BYTE 1\n"}, {"warn.asm", " BYTE >100\n"}};
  struct {
    std::vector<std::string> args;
    int status;
  } const cases[] = {
      {{"good", "warn"}, 0},
      {{"bad", "good"}, 1},
      {{"good", "bad"}, 1},
      {{"warn", "bad", "good"}, 1},
  };
  for (const auto& c : cases) {
    const AssemblyRun run = run_kora(files, c.args);
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args);
    // Every source is assembled, also after one with errors.
    for (const std::string& name : c.args) {
      EXPECT_EQ(check_object_file(run.file(name + ".mpo")), std::vector<std::string>{}) << name;
      EXPECT_NE(run.err.find(name + ".asm\nAssembly complete"), std::string::npos) << name;
    }
  }
}

// Each source file takes the time once, when its assembly begins.
TEST(CommandLine, EverySourceHasItsOwnTimeStamp) {
  struct SteppingClock : Clock {
    int calls = 0;
    std::string date_time_text() override {
      return format_date_time(kFixedEpoch + 3600LL * 25 * calls++, true);
    }
  } clock;
  MemoryFileSystem files;
  std::string page;
  for (int i = 0; i < 70; ++i) page += " BYTE 1\n";  // two pages
  files.files = {{"a.asm", page}, {"b.asm", page}};
  AssemblyRun run = run_kora_on(std::move(files), {"a", "b"}, clock);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(clock.calls, 2);
  const std::string a = run.file("a.lst");
  const std::string b = run.file("b.lst");
  EXPECT_NE(a.find("Wed Mar 05 14:07:09 1997\n"), std::string::npos);
  EXPECT_NE(
      a.find("\fNO$IDT      VORTAN8 Assembler PC 4.0               Wed Mar 05 14:07:09 1997\n"),
      std::string::npos);
  EXPECT_NE(
      b.find("\fNO$IDT      VORTAN8 Assembler PC 4.0               Thu Mar 06 15:07:09 1997\n"),
      std::string::npos);
  EXPECT_EQ(b.find("Wed Mar 05"), std::string::npos);
  const std::string a_mpo = run.file("a.mpo");
  const std::string b_mpo = run.file("b.mpo");
  EXPECT_NE(a_mpo.find(":      NO$IDT    Mar05 97  14:07:09    KORA"), std::string::npos);
  EXPECT_NE(b_mpo.find(":      NO$IDT    Mar06 97  15:07:09    KORA"), std::string::npos);
  EXPECT_EQ(check_object_file(a_mpo), std::vector<std::string>{});
  EXPECT_EQ(check_object_file(b_mpo), std::vector<std::string>{});
}

// Each source starts afresh: symbols, counts, page numbers, identifier, title and the
// listing options set by OPTION; only the heading of the undefined symbols is once a run.
TEST(CommandLine, SecondSourceStartsAfresh) {
  const std::string first =
      " IDT 'ONE'\n TITL 'First title'\n OPTION X,B\n PAGE\nLAB BYTE 1,2,3,4,5\n"
      " DATA GHOST\n";
  const std::string second = " BYTE 1,2,3,4,5\nLAB DATA GHOST\n";
  const AssemblyRun run = run_kora({{"one.asm", first}, {"two.asm", second}}, {"one", "two"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kBanner + "one.asm\nAssembly complete 1 Errors 0 Warnings\n" +
                         "two.asm\nAssembly complete 1 Errors 0 Warnings\n");
  const std::string one = run.file("one.lst");
  const std::string two = run.file("two.lst");
  EXPECT_NE(one.find("\fONE     "), std::string::npos);
  EXPECT_NE(one.find("PAGE 0003"), std::string::npos);  // PAGE, then the map
  EXPECT_NE(one.find("\nUndefined symbols:\nGHOST \n"), std::string::npos);
  EXPECT_NE(one.find("Label      Value   Defn    References"), std::string::npos);
  // The second listing: page 1 without a form feed, the default identifier and title,
  // the byte listing in full, no map, and LAB a new symbol defined without conflict.
  const std::string header =
      "NO$IDT      VORTAN8 Assembler PC 4.0               Wed Mar 05 14:07:09 1997\n" +
      std::string(60, ' ') + "    PAGE 0001\n\n";
  EXPECT_EQ(two.substr(0, header.size()), header);
  EXPECT_EQ(two.find('\f'), std::string::npos);
  EXPECT_EQ(two.find("PAGE 0002"), std::string::npos);
  EXPECT_NE(two.find(" 0004 05" + std::string(10, ' ') + "\n"), std::string::npos);
  EXPECT_EQ(two.find("Undefined symbols:"), std::string::npos);
  EXPECT_EQ(two.find("Label      Value"), std::string::npos);
  const std::string tail = "\nAssembly complete 1 Errors 0 Warnings\nGHOST \n";
  ASSERT_GT(two.size(), tail.size());
  EXPECT_EQ(two.substr(two.size() - tail.size()), tail);
  EXPECT_EQ(object_code(run.file("two.mpo")), "01 02 03 04 05 C:0000");
  EXPECT_EQ(check_object_file(run.file("one.mpo")), std::vector<std::string>{});
  EXPECT_EQ(check_object_file(run.file("two.mpo")), std::vector<std::string>{});
}

}  // namespace
}  // namespace kora::testing
