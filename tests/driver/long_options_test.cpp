// The long options: how they are scanned, --diagnostics=gnu beside the usual outputs,
// the COPY search in --include-dir directories and beside the including file, and the make
// dependency files of --deps, down to make reading one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "driver/dependency_file.h"
#include "driver/diagnostic_codes.h"
#include "driver/options.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Scanning

struct ScanCase {
  std::vector<std::string> args;
  bool gnu;
  bool deps;
  std::vector<std::string> include_dirs;
  bool listing;  // -l not given
  bool xref;
  std::vector<std::string> sources;
};

TEST(LongOptions, ScannedWithTheLettersBeforeTheFirstSource) {
  const ScanCase cases[] = {
      {{"--deps", "-x", "--diagnostics=gnu", "t.asm"}, true, true, {}, true, true, {"t.asm"}},
      // Repeatable, kept in order; the directory is everything after the '='.
      {{"--include-dir=a", "--include-dir=b/c/", "--include-dir==x", "--include-dir=a b", "t"},
       false,
       false,
       {"a", "b/c/", "=x", "a b"},
       true,
       false,
       {"t"}},
      // "--" ends the options: later arguments are sources, even "--deps" and "--".
      {{"--", "-l"}, false, false, {}, true, false, {"-l"}},
      {{"-l", "--", "--deps", "-x", "--"}, false, false, {}, false, false, {"--deps", "-x", "--"}},
      {{"--", "--"}, false, false, {}, true, false, {"--"}},
      // A long option after the first source is a source.
      {{"t.asm", "--deps"}, false, false, {}, true, false, {"t.asm", "--deps"}},
      // "-" alone still sets nothing and does not end the options.
      {{"-", "--deps", "t"}, false, true, {}, true, false, {"t"}},
      {{"--deps", "--"}, false, true, {}, true, false, {}},
  };
  for (const ScanCase& c : cases) {
    std::string err;
    StringOutputStream err_stream(err);
    const CommandLine line = parse_command_line(c.args, err_stream);
    err_stream.flush();
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.options.opt_gnu_diagnostics, c.gnu) << what;
    EXPECT_EQ(line.options.opt_deps, c.deps) << what;
    EXPECT_EQ(line.options.include_dirs, c.include_dirs) << what;
    EXPECT_EQ(line.options.opt_listing, c.listing) << what;
    EXPECT_EQ(line.options.opt_xref, c.xref) << what;
    EXPECT_EQ(line.sources, c.sources) << what;
    EXPECT_EQ(line.instead, RunInstead::Nothing) << what;
    EXPECT_EQ(err, "") << what;
  }
}

// Anything else after "--" is an illegal option named whole; like an illegal letter it
// stops the scan, so the usage text follows and nothing is assembled.
TEST(LongOptions, UnknownLongOptionsAreIllegal) {
  const std::vector<std::string> illegal[] = {
      {"--bogus", "t.asm"},
      {"--Deps", "t.asm"},  // long options are spelled in lower case
      {"--dep", "t.asm"},   // and in full
      {"--deps=yes", "t.asm"},
      {"--diagnostics", "t.asm"},
      {"--diagnostics=", "t.asm"},
      {"--diagnostics=GNU", "t.asm"},
      {"--diagnostics=msvc", "t.asm"},
      {"--include-dir", "t.asm"},
      {"--include-dir=", "t.asm"},
      {"--help=all", "t.asm"},
      {"--version2", "t.asm"},
      {"---", "t.asm"},
      {"--x", "t.asm"},  // not the letter x
      {"-x", "--diagnostics=gnu", "--nope", "-h", "--version", "t.asm"},
  };
  for (const std::vector<std::string>& args : illegal) {
    const std::string& bad = *std::find_if(args.begin(), args.end(), [](const std::string& a) {
      return a.rfind("--", 0) == 0 && a != "--diagnostics=gnu";
    });
    const AssemblyRun run = run_kora({{"t.asm", " BYTE 1\n"}}, args);
    const std::string what = ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err, kBanner + "KORA: illegal option " + bad + "\n" + kUsage) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.files.files.size(), 1u) << what << ": a file was made";
  }
}

struct InsteadCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

// --help and --version end the scan where they stand and the run with status 0, --version
// without the banner; what an option before them printed stays, what comes after them is not
// looked at.
TEST(LongOptions, HelpAndVersionEndTheRun) {
  std::string long_help;
  {
    StringOutputStream help(long_help);
    print_long_help(help);
  }
  std::string short_help;
  {
    StringOutputStream help(short_help);
    print_help(help);
  }
  ASSERT_EQ(long_help.substr(0, short_help.size()), short_help);
  const InsteadCase cases[] = {
      {{"--version"}, "KORA PC 4.0\n", "", 0},
      {{"--version", "--bogus", "t.asm"}, "KORA PC 4.0\n", "", 0},
      {{"-h", "--version", "t.asm"}, "KORA PC 4.0\n", short_help, 0},
      {{"--help"}, long_help, kBanner, 0},
      {{"--deps", "--help", "--version", "t.asm"}, long_help, kBanner, 0},
      // An illegal option before them ends the scan first.
      {{"-q", "--version"}, "", kBanner + "KORA: illegal option q\n" + kUsage, 1},
      // After the first source it is a source.
      {{"t.asm", "--version"},
       "",
       kBanner + "t.asm\n" + kClean + "KORA: Fatal error, can't open: --version.asm\n" + kAbnormal,
       1},
  };
  for (const InsteadCase& c : cases) {
    const AssemblyRun run = run_kora({{"t.asm", " BYTE 1\n"}}, c.args);
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << what;
    EXPECT_EQ(run.out, c.out) << what;
    EXPECT_EQ(run.err, c.err) << what;
  }
}

// ---------------------------------------------------------------------------------------
// --diagnostics=gnu

bool is_fatal(const std::string& text) {
  for (const char* fatal : {"Too many symbols", "Nested copy files", "Error in opening copy file",
                            "Error writing to object file", "Error writing to list file"}) {
    if (text == fatal) return true;
  }
  return false;
}

// A message printed the usual way (listing or standard output): " *********  " and the
// text, with "WARNING - " for a warning; as "warning: TEXT", "error: TEXT" or
// "fatal error: TEXT".
bool printed_message(const std::string& line, std::string& message) {
  const std::string mark = " *********  ";
  if (line.rfind(mark, 0) != 0) return false;
  const std::string text = line.substr(mark.size());
  if (text.rfind("WARNING - ", 0) == 0) {
    message = "warning: " + text.substr(10);
  } else {
    message = (is_fatal(text) ? "fatal error: " : "error: ") + text;
  }
  return true;
}

// Splits "FILE:LINE: KIND: MESSAGE" (or "FILE: KIND: MESSAGE") off standard error.
bool gnu_message(const std::string& line, std::string& message) {
  for (const char* kind : {": warning: ", ": error: ", ": fatal error: "}) {
    const std::size_t at = line.find(kind);
    if (at != std::string::npos && at > 0) {
      message = line.substr(at + 2);
      return true;
    }
  }
  return false;
}

// The gnu message without what it names behind the table's text ("error: Undefined symbol"
// of "error: Undefined symbol GHOST").
std::string table_text_of(const std::string& message) {
  const std::size_t kind_end = message.find(": ") + 2;
  const std::string_view text = std::string_view(message).substr(kind_end);
  std::string_view found;
  for (const Diagnostic& row : diagnostic_table) {
    const std::string_view m = row.message;
    const bool begins = text.substr(0, m.size()) == m &&
                        (text.size() == m.size() || text[m.size()] == ' ' || text[m.size()] == ':');
    if (begins && m.size() > found.size()) found = m;
  }
  return message.substr(0, kind_end) + std::string(found.empty() ? text : found);
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every golden case, run again with --diagnostics=gnu in front: standard output, every
// file and the status stay as they are; standard error gains one line for each message
// that was printed, naming its culprit behind the table's text, and the notes under them;
// only an error that repeats an earlier one of its line goes without its line.
TEST(GnuDiagnostics, EveryGoldenCaseKeepsItsOutputs) {
  const fs::path cases_dir =
      (fs::path(KORA_FIXTURES_DIR) / ".." / ".." / "golden" / "cases").lexically_normal();
  int compared = 0;
  int with_messages = 0;
  for (const auto& entry : fs::directory_iterator(cases_dir)) {
    if (!entry.is_directory()) continue;
    std::map<std::string, std::string> inputs;
    std::map<std::string, std::string> expected;
    for (const auto& file : fs::directory_iterator(entry.path())) {
      const std::string name = file.path().filename().string();
      if (name.rfind("expected.", 0) == 0) {
        expected[name.substr(9)] = read_whole(file.path());
      } else if (name != "args") {
        inputs[name] = read_whole(file.path());
      }
    }
    std::vector<std::string> args = lines_of(read_whole(entry.path() / "args"));
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a.rfind("--", 0) == 0; })) {
      continue;
    }
    args.insert(args.begin(), "--diagnostics=gnu");
    const AssemblyRun run = run_kora(inputs, args);
    const std::string what = entry.path().filename().string();
    ++compared;

    std::vector<std::string> printed;
    for (const auto& [name, text] : expected) {
      if (name == "out" || name == "err" || name == "status") continue;
      EXPECT_EQ(run.file(name), text) << what << ": " << name;
      for (const std::string& line : lines_of(text)) {
        std::string message;
        if (printed_message(line, message)) printed.push_back(message);
      }
    }
    EXPECT_EQ(run.out, expected["out"]) << what;
    EXPECT_EQ(std::to_string(run.status) + "\n", expected["status"]) << what;
    for (const std::string& line : lines_of(run.out)) {
      std::string message;
      if (printed_message(line, message)) printed.push_back(message);
    }

    std::string err_without;
    std::vector<std::string> gnu;
    for (const std::string& line : lines_of(run.err)) {
      std::string message;
      if (line.find(": note: ") != std::string::npos) continue;
      if (gnu_message(line, message)) {
        gnu.push_back(table_text_of(message));
      } else {
        err_without += line + "\n";
      }
    }
    EXPECT_EQ(err_without, expected["err"]) << what;
    std::sort(printed.begin(), printed.end());
    std::sort(gnu.begin(), gnu.end());
    std::vector<std::string> not_printed;
    std::set_difference(gnu.begin(), gnu.end(), printed.begin(), printed.end(),
                        std::back_inserter(not_printed));
    EXPECT_EQ(not_printed, std::vector<std::string>{}) << what;
    std::vector<std::string> left_out;
    std::set_difference(printed.begin(), printed.end(), gnu.begin(), gnu.end(),
                        std::back_inserter(left_out));
    for (const std::string& repeated : left_out) {
      EXPECT_TRUE(repeated == "error: Invalid expression" ||
                  repeated == "error: Invalid register value")
          << what << ": " << repeated;
    }
    if (!gnu.empty()) ++with_messages;
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(with_messages, 5);
}

struct LocationCase {
  std::string name;
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  std::vector<std::string> gnu;  // the lines standard error gains, in order
};

// The file is the one the line was read from, as it was opened, and the line is counted
// in that file, in pass 1 as well for a fatal error met there.
TEST(GnuDiagnostics, FileAndLineOfEachMessage) {
  const LocationCase cases[] = {
      {"the source as opened, with the extension that was added",
       {{"dir/prog.asm", " NOP\n MOVE\n"}},
       {"dir/prog"},
       {"dir/prog.asm:2:2: error: Invalid opcode MOVE"}},
      {"a source with another extension",
       {{"prog.src", "\n\n\n MOVE\n"}},
       {"prog.src"},
       {"prog.src:4:2: error: Invalid opcode MOVE"}},
      {"a COPY file found in lower case is named in lower case",
       {{"t.asm", " COPY Part.Asm\n MOVE\n"}, {"part.asm", " NOP\n\n MOVE\n"}},
       {"t.asm"},
       {"part.asm:3:2: error: Invalid opcode MOVE", "t.asm:2:2: error: Invalid opcode MOVE"}},
      {"an END in a COPY file belongs to the COPY file",
       {{"t.asm", " COPY c\n MOVE\n"}, {"C", " NOP\nR7 END\n MOVE\n"}},
       {"t.asm"},
       {"C:2:1: error: Reserved symbol", "t.asm:2:2: error: Invalid opcode MOVE"}},
      {"a COPY line is in the file that holds it, though the COPY file is open by then",
       {{"t.asm", " NOP\n COPY c\x7f\n"}, {"C", " NOP\n"}},
       {"t.asm"},
       {"t.asm:2:8: warning: Trailing operand(s)"}},
      {"a COPY without a name",
       {{"t.asm", " NOP\n COPY\n"}},
       {"t.asm"},
       {"t.asm:2:6: error: Missing operand"}},
      {"line numbers start again in each COPY file and go on in the source",
       {{"t.asm", " COPY c\n COPY c\n MOVE\n"}, {"C", " NOP\n MOVE\n"}},
       {"t.asm"},
       {"C:2:2: error: Invalid opcode MOVE", "C:2:2: error: Invalid opcode MOVE",
        "t.asm:3:2: error: Invalid opcode MOVE"}},
      {"six messages of seven, each with its line",
       {{"t.asm", " NOP\nLONGLABEL OPTION Q,Q,Q,Q,Q,Q\n"}},
       {"t.asm"},
       {"t.asm:2:1: warning: Symbol truncated", "t.asm:2:18: error: Invalid operand(s)",
        "t.asm:2:20: error: Invalid operand(s)", "t.asm:2:22: error: Invalid operand(s)",
        "t.asm:2:24: error: Invalid operand(s)", "t.asm:2:26: error: Invalid operand(s)"}},
      {"a COPY file that cannot be opened, in pass 1",
       {{"t.asm", " NOP\n NOP\n COPY none\n"}},
       {"t.asm"},
       {"t.asm:3:7: fatal error: Error in opening copy file none (looked in: .)"}},
      {"a COPY file not found anywhere: the places looked in, beside the source last",
       {{"src/t.asm", " COPY none\n"}},
       {"--include-dir=inc", "src/t.asm"},
       {"src/t.asm:1:7: fatal error: Error in opening copy file none (looked in: ., inc, src/)"}},
      {"each source counts its own lines",
       {{"a.asm", " MOVE\n"}, {"b.asm", " NOP\n MOVE\n"}},
       {"a", "b"},
       {"a.asm:1:2: error: Invalid opcode MOVE", "b.asm:2:2: error: Invalid opcode MOVE"}},
      {"with -l as well",
       {{"t.asm", " NOP\n MOVE\n"}},
       {"-l", "t.asm"},
       {"t.asm:2:2: error: Invalid opcode MOVE"}},
  };
  for (const LocationCase& c : cases) {
    std::vector<std::string> plain_args = c.args;
    std::vector<std::string> gnu_args = c.args;
    gnu_args.insert(gnu_args.begin(), "--diagnostics=gnu");
    const AssemblyRun plain = run_kora(c.files, plain_args);
    const AssemblyRun gnu = run_kora(c.files, gnu_args);
    EXPECT_EQ(gnu.out, plain.out) << c.name;
    EXPECT_EQ(gnu.status, plain.status) << c.name;
    EXPECT_EQ(gnu.files.files, plain.files.files) << c.name;
    std::vector<std::string> added;
    std::vector<std::string> plain_lines = lines_of(plain.err);
    for (const std::string& line : lines_of(gnu.err)) {
      const auto found = std::find(plain_lines.begin(), plain_lines.end(), line);
      if (found != plain_lines.end()) {
        plain_lines.erase(plain_lines.begin(), found + 1);
      } else {
        added.push_back(line);
      }
    }
    EXPECT_EQ(plain_lines, std::vector<std::string>{}) << c.name << ": lines lost";
    EXPECT_EQ(added, c.gnu) << c.name;
  }
}

AssemblyRun run_with_full_file(const std::string& source, const std::string& full) {
  MemoryFileSystem files;
  files.files["t.asm"] = source;
  files.full.insert(full);
  return run_kora_on(std::move(files), {"--diagnostics=gnu", "t.asm"});
}

// A fatal write error found after the last line names the source without a line.
TEST(GnuDiagnostics, WriteErrorsAfterTheLastLine) {
  struct Case {
    std::string full;
    std::string gnu;
    std::string message;
  };
  const Case cases[] = {
      {"t.lst", "t.asm: fatal error: Error writing to list file\n",
       " *********  Error writing to list file\n"},
      {"t.mpo", "t.asm: fatal error: Error writing to object file\n",
       " *********  Error writing to object file\n"},
  };
  for (const Case& c : cases) {
    const AssemblyRun run = run_with_full_file(" NOP\n BYTE 1,2\n", c.full);
    EXPECT_EQ(run.status, 1) << c.full;
    EXPECT_EQ(run.out, c.message) << c.full;
    ASSERT_GE(run.err.size(), c.gnu.size() + kAbnormal.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.gnu.size() - kAbnormal.size()), c.gnu + kAbnormal)
        << c.full;
  }
}

// An object file too long for the write buffer fails while a line is assembled: that
// line is named.
TEST(GnuDiagnostics, WriteErrorDuringPassTwo) {
  const int lines = 5000;
  std::string source;
  for (int i = 0; i < lines; ++i) source += " DATA 1,2,3,4,5,6,7,8\n";
  const AssemblyRun run = run_with_full_file(source, "t.mpo");
  EXPECT_EQ(run.status, 1);
  const std::string prefix = kBanner + "t.asm\nt.asm:";
  const std::string suffix = ": fatal error: Error writing to object file\n" + kAbnormal;
  ASSERT_GT(run.err.size(), prefix.size() + suffix.size()) << run.err;
  ASSERT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
  ASSERT_EQ(run.err.substr(run.err.size() - suffix.size()), suffix) << run.err;
  const std::string number =
      run.err.substr(prefix.size(), run.err.size() - prefix.size() - suffix.size());
  ASSERT_FALSE(number.empty());
  ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  EXPECT_GT(std::stoi(number), 1);
  EXPECT_LT(std::stoi(number), lines);
}

// ---------------------------------------------------------------------------------------
// --include-dir

struct IncludeCase {
  std::string name;
  std::string copy_line;
  std::map<std::string, std::string> files;  // besides t.asm
  std::vector<std::string> dirs;
  std::string code;  // the bytes assembled, "" when the file was not found
};

TEST(IncludeDirectories, SearchOrder) {
  const IncludeCase cases[] = {
      {"no directory given: only the name as given",
       " COPY defs.asm",
       {{"inc/defs.asm", " BYTE 2\n"}},
       {},
       ""},
      {"found in the directory",
       " COPY defs.asm",
       {{"inc/defs.asm", " BYTE 2\n"}},
       {"inc"},
       "01 02 09"},
      {"the name as given comes first",
       " COPY defs.asm",
       {{"defs.asm", " BYTE 1\n"}, {"inc/defs.asm", " BYTE 2\n"}},
       {"inc"},
       "01 01 09"},
      {"the directories in command-line order",
       " COPY defs.asm",
       {{"b/defs.asm", " BYTE 3\n"}, {"a/defs.asm", " BYTE 2\n"}},
       {"a", "b"},
       "01 02 09"},
      {"a later directory when an earlier one lacks the file",
       " COPY defs.asm",
       {{"b/defs.asm", " BYTE 3\n"}},
       {"a", "b"},
       "01 03 09"},
      {"every spelling in a directory before the next directory",
       " COPY Defs.Asm",
       {{"a/defs.asm", " BYTE 2\n"}, {"b/Defs.Asm", " BYTE 3\n"}},
       {"a", "b"},
       "01 02 09"},
      {"upper case first, then as written, then lower case",
       " COPY Defs.Asm",
       {{"a/defs.asm", " BYTE 4\n"}, {"a/Defs.Asm", " BYTE 3\n"}, {"a/DEFS.ASM", " BYTE 2\n"}},
       {"a"},
       "01 02 09"},
      {"as written", " COPY Defs.Asm", {{"a/Defs.Asm", " BYTE 3\n"}}, {"a"}, "01 03 09"},
      {"a directory with a slash at its end",
       " COPY defs.asm",
       {{"inc/defs.asm", " BYTE 2\n"}},
       {"inc/"},
       "01 02 09"},
      {"a directory path",
       " COPY sub/defs.asm",
       {{"lib/inc/sub/defs.asm", " BYTE 2\n"}},
       {"lib/inc"},
       "01 02 09"},
      {"not found anywhere", " COPY defs.asm", {{"c/defs.asm", " BYTE 2\n"}}, {"a", "b"}, ""},
  };
  for (const IncludeCase& c : cases) {
    std::map<std::string, std::string> files = c.files;
    files["t.asm"] = " BYTE 1\n" + c.copy_line + "\n BYTE 9\n";
    std::vector<std::string> args;
    for (const std::string& dir : c.dirs) args.push_back("--include-dir=" + dir);
    args.push_back("t.asm");
    const AssemblyRun run = run_kora(files, args);
    if (c.code.empty()) {
      std::string upper = c.copy_line.substr(6);
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.err, kBanner + "t.asm\nFile: " + upper + "\n" + kAbnormal) << c.name;
      EXPECT_EQ(run.out, " *********  Error in opening copy file\n") << c.name;
    } else {
      EXPECT_EQ(run.status, 0) << c.name << run.err << run.out;
      EXPECT_EQ(object_code(run.file("t.mpo")), c.code) << c.name;
    }
  }
}

// Last of all, a COPY name is looked for beside the file that holds the COPY statement, with
// the same spellings; whatever is found earlier is found as before.
TEST(IncludeDirectories, BesideTheIncludingFileLast) {
  const IncludeCase cases[] = {
      {"beside the source", " COPY defs.asm", {{"src/defs.asm", " BYTE 2\n"}}, {}, "01 02 09"},
      {"in another spelling", " COPY Defs.Asm", {{"src/defs.asm", " BYTE 2\n"}}, {}, "01 02 09"},
      {"a path below it",
       " COPY sub/defs.asm",
       {{"src/sub/defs.asm", " BYTE 2\n"}},
       {},
       "01 02 09"},
      {"the name as given comes first",
       " COPY defs.asm",
       {{"defs.asm", " BYTE 1\n"}, {"src/defs.asm", " BYTE 2\n"}},
       {},
       "01 01 09"},
      {"the include directories come first",
       " COPY defs.asm",
       {{"inc/defs.asm", " BYTE 3\n"}, {"src/defs.asm", " BYTE 2\n"}},
       {"inc"},
       "01 03 09"},
      {"not beside it either", " COPY defs.asm", {{"lib/defs.asm", " BYTE 2\n"}}, {}, ""},
  };
  for (const IncludeCase& c : cases) {
    std::map<std::string, std::string> files = c.files;
    files["src/t.asm"] = " BYTE 1\n" + c.copy_line + "\n BYTE 9\n";
    std::vector<std::string> args;
    for (const std::string& dir : c.dirs) args.push_back("--include-dir=" + dir);
    args.insert(args.end(), {"--deps", "src/t.asm"});
    const AssemblyRun run = run_kora(files, args);
    EXPECT_EQ(run.status, c.code.empty() ? 1 : 0) << c.name << run.err;
    EXPECT_EQ(object_code(run.file("src/t.mpo")), c.code) << c.name;
  }
  // The file found there is named by the path it was opened by.
  const AssemblyRun run = run_kora({{"src/t.asm", " COPY defs.asm\n"}, {"src/defs.asm", " MOVE\n"}},
                                   {"--diagnostics=gnu", "--deps", "src/t"});
  EXPECT_EQ(run.err, kBanner + "src/t.asm\nsrc/defs.asm:1:2: error: Invalid opcode MOVE\n" +
                         "Assembly complete 1 Errors 0 Warnings\n");
  EXPECT_EQ(run.file("src/t.d"), "src/t.mpo src/t.lst: src/t.asm src/defs.asm\n\nsrc/defs.asm:\n");
}

// The file found in a directory is named by its path there, in the listing's COPY line
// no differently than before, in messages and in the dependency file.
TEST(IncludeDirectories, TheFileIsNamedByThePathFound) {
  const AssemblyRun run =
      run_kora({{"t.asm", " COPY defs.asm\n"}, {"inc/defs.asm", " NOP\n MOVE\n"}},
               {"--include-dir=inc", "--diagnostics=gnu", "--deps", "t"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kBanner + "t.asm\ninc/defs.asm:2:2: error: Invalid opcode MOVE\n" +
                         "Assembly complete 1 Errors 0 Warnings\n");
  EXPECT_EQ(run.file("t.d"), "t.mpo t.lst: t.asm inc/defs.asm\n\ninc/defs.asm:\n");
  const AssemblyRun plain =
      run_kora({{"t.asm", " COPY defs.asm\n"}, {"defs.asm", " NOP\n MOVE\n"}}, {"t"});
  EXPECT_EQ(run.file("t.lst"), plain.file("t.lst"));
}

// ---------------------------------------------------------------------------------------
// --deps

struct DepsCase {
  std::string name;
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  std::string d_name;
  std::string d_text;  // "" when no dependency file is written
};

TEST(DependencyFiles, TargetsAndPrerequisites) {
  const DepsCase cases[] = {
      {"no COPY file", {{"t.asm", " NOP\n"}}, {"--deps", "t"}, "t.d", "t.mpo t.lst: t.asm\n"},
      {"only the files written are targets: no object file",
       {{"t.asm", " NOP\n"}},
       {"--deps", "-o", "t"},
       "t.d",
       "t.lst: t.asm\n"},
      {"no listing", {{"t.asm", " NOP\n"}}, {"-l", "--deps", "t.asm"}, "t.d", "t.mpo: t.asm\n"},
      {"neither: no dependency file", {{"t.asm", " NOP\n"}}, {"--deps", "-ol", "t"}, "t.d", ""},
      {"another extension; the base name is in the directory of the source",
       {{"src/prog.s", " NOP\n"}},
       {"--deps", "src/prog.s"},
       "src/prog.d",
       "src/prog.mpo src/prog.lst: src/prog.s\n"},
      {"a COPY file read twice is named once, in the order first read",
       {{"t.asm", " COPY b\n COPY a\n COPY b\n"}, {"A", ""}, {"B", ""}},
       {"--deps", "t"},
       "t.d",
       "t.mpo t.lst: t.asm B A\n\nB:\n\nA:\n"},
      {"a COPY file skipped by END is not read",
       {{"t.asm", " COPY a\n END\n COPY b\n"}, {"A", ""}, {"B", ""}},
       {"--deps", "t"},
       "t.d",
       "t.mpo t.lst: t.asm A\n\nA:\n"},
      {"errors in the source: the outputs are written, so is the dependency file",
       {{"t.asm", " MOVE\n COPY a\n"}, {"A", " BYTE U\n"}},
       {"--deps", "t"},
       "t.d",
       "t.mpo t.lst: t.asm A\n\nA:\n"},
      {"a fatal error: no dependency file",
       {{"t.asm", " COPY a\n"}, {"A", " COPY b\n"}, {"B", ""}},
       {"--deps", "t"},
       "t.d",
       ""},
      {"one per source",
       {{"a.asm", " COPY c\n"}, {"b.asm", " NOP\n"}, {"C", ""}},
       {"--deps", "a", "b"},
       "b.d",
       "b.mpo b.lst: b.asm\n"},
      {"blanks, '#' and '$' are quoted for make",
       {{"my $x#1.asm", " NOP\n"}},
       {"--deps", "my $x#1"},
       "my $x#1.d",
       "my\\ $$x\\#1.mpo my\\ $$x\\#1.lst: my\\ $$x\\#1.asm\n"},
      // t.mpo t.lst: t.asm (18 columns), then names while they end by column 75.
      {"long lines are continued",
       {{"t.asm",
         " COPY first-long-copy-name.asm\n COPY secnd-long-copy-name.asm\n"
         " COPY third-long-copy-name.asm\n"},
        {"first-long-copy-name.asm", ""},
        {"secnd-long-copy-name.asm", ""},
        {"third-long-copy-name.asm", ""}},
       {"--deps", "t"},
       "t.d",
       "t.mpo t.lst: t.asm first-long-copy-name.asm secnd-long-copy-name.asm \\\n"
       " third-long-copy-name.asm\n"
       "\nfirst-long-copy-name.asm:\n\nsecnd-long-copy-name.asm:\n\nthird-long-copy-name.asm:\n"},
  };
  for (const DepsCase& c : cases) {
    const AssemblyRun run = run_kora(c.files, c.args);
    if (c.d_text.empty()) {
      EXPECT_EQ(run.files.files.count(c.d_name), 0u) << c.name;
    } else {
      EXPECT_EQ(run.file(c.d_name), c.d_text) << c.name;
    }
  }
}

TEST(DependencyFiles, MakeQuoting) {
  struct Case {
    std::string name;
    std::string target;
    std::string prerequisite;
  };
  const Case cases[] = {
      {"plain/name.asm", "plain/name.asm", "plain/name.asm"},
      {"a b", "a\\ b", "a\\ b"},
      {"a\tb", "a\\\tb", "a\\\tb"},
      {"a\\ b", "a\\\\\\ b", "a\\\\\\ b"},  // the backslash before the blank is doubled
      {"a\\b", "a\\b", "a\\b"},             // elsewhere a backslash stays
      {"#1", "\\#1", "\\#1"},
      {"$(x)", "$$(x)", "$$(x)"},
      {"c:d", "c\\:d", "c\\:d"},
      {"c\\:d", "c\\\\\\:d", "c\\\\\\:d"},
      {"x*y?[1]", "x\\*y\\?\\[1]", "x\\*y\\?\\[1]"},
      // A '%' makes a target a pattern; in a prerequisite it is an ordinary character.
      {"50%", "50\\%", "50%"},
      {"5\\%", "5\\\\\\%", "5\\%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_quoted(c.name, MakePosition::Target), c.target) << c.name;
    EXPECT_EQ(make_quoted(c.name, MakePosition::Prerequisite), c.prerequisite) << c.name;
  }
}

// Writing the dependency file must not destroy an input of the same name.
TEST(DependencyFiles, NeverReplacesAnInput) {
  {
    const AssemblyRun run = run_kora({{"prog.d", " NOP\n"}}, {"--deps", "prog.d"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              kBanner + "KORA: Fatal error, output file is the source: prog.d\n" + kAbnormal);
    EXPECT_EQ(run.file("prog.d"), " NOP\n");
    EXPECT_EQ(run.files.files.size(), 1u);
  }
  {
    const AssemblyRun run =
        run_kora({{"t.asm", " COPY t.d\n"}, {"t.d", " NOP\n"}}, {"--deps", "t"});
    EXPECT_EQ(run.status, 1);
    // Refused when the COPY file is opened in pass 1.
    EXPECT_EQ(run.err,
              kBanner + "t.asm\nKORA: Fatal error, output file is an input: t.d\n" + kAbnormal);
    EXPECT_EQ(run.file("t.d"), " NOP\n");
  }
  {
    // Without --deps a file of that name is none of kora's business.
    const AssemblyRun run = run_kora({{"prog.d", " NOP\n"}}, {"prog.d"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file("prog.d"), " NOP\n");
  }
}

// ---------------------------------------------------------------------------------------
// make reads the dependency file of the real program.

class MakeReadsDependencies : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "no make";
    char name[] = "/tmp/kora_deps_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream file(dir_ / name, std::ios::binary);
    file << text;
  }

  // Runs a command in the directory; its exit status, standard output and error in out.
  int run(const std::vector<std::string>& argv, std::string& out) const {
    const fs::path out_path = dir_ / ".out";
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) ::_exit(127);
      ::dup2(1, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    out = read_whole(out_path);
    fs::remove(out_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A file's modification time moved by seconds from now.
  void touch(const std::string& name, int seconds) const {
    fs::last_write_time(dir_ / name,
                        fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }

  fs::path dir_;
};

TEST_F(MakeReadsDependencies, RebuildsWhenACopyFileChangesAndSurvivesItsRemoval) {
  write("t.asm", " COPY ports.equ\n BYTE PORT\n");
  write("inc/ports.equ", "PORT EQU 7\n");
  write("Makefile",
        "t.mpo: t.asm\n"
        "\t" KORA_BINARY
        " --deps --include-dir=inc t\n"
        "include t.d\n");
  std::string out;
  ASSERT_EQ(run({KORA_BINARY, "--deps", "--include-dir=inc", "t"}, out), 0) << out;
  ASSERT_EQ(read_whole(dir_ / "t.d"), "t.mpo t.lst: t.asm inc/ports.equ\n\ninc/ports.equ:\n");
  // Everything older than the outputs: nothing to do.
  touch("t.asm", -100);
  touch("inc/ports.equ", -100);
  touch("Makefile", -100);
  ASSERT_EQ(run({"make", "-n", "t.mpo", "t.lst"}, out), 0) << out;
  EXPECT_EQ(out.find("--deps"), std::string::npos) << out;
  // A newer COPY file makes the object out of date.
  touch("inc/ports.equ", 100);
  ASSERT_EQ(run({"make", "-n", "t.mpo"}, out), 0) << out;
  EXPECT_NE(out.find(std::string(KORA_BINARY) + " --deps --include-dir=inc t"), std::string::npos)
      << out;
  // A COPY file that is gone (the source no longer names it) does not stop make.
  fs::remove(dir_ / "inc/ports.equ");
  ASSERT_EQ(run({"make", "-n", "t.mpo"}, out), 0) << out;
}

TEST_F(MakeReadsDependencies, QuotedNamesAreTheFilesNames) {
  write("my $x#1.asm", " NOP\n");
  std::string out;
  ASSERT_EQ(run({KORA_BINARY, "--deps", "my $x#1"}, out), 0) << out;
  touch("my $x#1.asm", -100);
  // Make knows the target by its real name and finds the source under its real name.
  EXPECT_EQ(run({"make", "-n", "-f", "my $x#1.d", "my $x#1.mpo"}, out), 0) << out;
  fs::remove(dir_ / "my $x#1.asm");
  EXPECT_NE(run({"make", "-n", "-f", "my $x#1.d", "my $x#1.lst"}, out), 0) << out;
  EXPECT_NE(out.find("my $x#1.asm"), std::string::npos) << out;
}

// Names with characters that mean something to make, in targets and prerequisites: make
// knows each file by its name. A decoy that a wildcard would match is newer than anything.
// A recipe for object files lets make -q tell an object that is out of date.
TEST_F(MakeReadsDependencies, NamesWithCharactersMakeTreatsSpecially) {
  write("rules.mk", "%.mpo:\n\t@:\n");
  struct Case {
    std::string stem;
    std::string copy;
    std::string decoy;
  };
  const Case cases[] = {
      {"a:b", "c:d.equ", ""},
      {"50%", "p%q.equ", ""},
      {"x*y?[1]", "w*[2]?.equ", "xZyZ1.asm"},
      {"back\\ slash", "b\\s.equ", ""},
      {"my $x#1", "h#$(x).equ", ""},
  };
  for (const Case& c : cases) {
    const std::string deps = c.stem + ".d";
    const std::string object = c.stem + ".mpo";
    write(c.stem + ".asm", " COPY " + c.copy + "\n NOP\n");
    write(c.copy, " NOP\n");
    std::string out;
    ASSERT_EQ(run({KORA_BINARY, "--deps", c.stem}, out), 0) << c.stem << ": " << out;
    for (const std::string& name : {c.stem + ".asm", c.copy, deps}) touch(name, -100);
    if (!c.decoy.empty()) write(c.decoy, "");
    const std::vector<std::string> query = {"make", "-q", "-f", deps, "-f", "rules.mk", object};
    // Make finds the target and every prerequisite by its name: nothing to do.
    EXPECT_EQ(run(query, out), 0) << c.stem << ": " << out;
    touch(c.copy, 100);
    EXPECT_EQ(run(query, out), 1) << c.stem << ": " << out;
    // A COPY file that is gone has its empty rule.
    fs::remove(dir_ / c.copy);
    EXPECT_EQ(run(query, out), 1) << c.stem << ": " << out;
    EXPECT_EQ(out.find("No rule"), std::string::npos) << c.stem << ": " << out;
  }
}

}  // namespace
}  // namespace kora::testing
