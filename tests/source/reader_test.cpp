// The source reader and scanner: line ends, Ctrl-Z, zero bytes, long lines, bytes from
// 0x80 up, COPY and END, and files that cannot be opened or read.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "source/scanner.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

using namespace std::string_literals;

// The listing's lines after the page header, up to the blank line before the summary.
std::vector<std::string> listed_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t at = listing.find("\n\n");  // end of the page header
  if (at == std::string::npos) return lines;
  at += 2;
  for (std::size_t end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
    if (end == at) break;  // the blank line before the summary
    lines.push_back(listing.substr(at, end - at));
  }
  return lines;
}

// A run over t.asm and further files, with optional read failures.
AssemblyRun run_with(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& args,
                     const std::map<std::string, std::size_t>& read_fails_after = {},
                     const std::vector<std::string>& directories = {}) {
  MemoryFileSystem file_system;
  file_system.files.insert(files.begin(), files.end());
  file_system.read_fails_after = read_fails_after;
  file_system.directories.insert(directories.begin(), directories.end());
  return run_kora_on(std::move(file_system), args);
}

struct LineCase {
  const char* name;
  std::string source;
  std::string code;  // object_code of the object file
};

TEST(Reader, LineEnds) {
  const LineCase cases[] = {
      {"line feeds", " BYTE 1\n BYTE 2\n", "01 02"},
      {"carriage return before line feed", " BYTE 1\r\n BYTE 2\r\n", "01 02"},
      {"last line without line feed", " BYTE 1\n BYTE 2", "01 02"},
      {"only line without line feed", " BYTE 7", "07"},
      {"last line ends in a carriage return", " BYTE 1\n BYTE 2\r", "01 02"},
      // A lone carriage return is an ordinary control character: it ends the operand
      // list, and the rest of the line is a comment.
      {"lone carriage return", " BYTE 1\r BYTE 2\n BYTE 3\n", "01 03"},
      {"two carriage returns", " BYTE 1\r\r\n BYTE 2\n", "01 02"},
      {"Ctrl-Z ends the file", " BYTE 1\n\x1A BYTE 2\n", "01"},
      {"Ctrl-Z ends the file inside a line", " BYTE 1\x1A BYTE 2\n BYTE 3\n", "01"},
      {"Ctrl-Z after a last line without line feed", " BYTE 1\n BYTE 2\x1A", "01 02"},
      {"Ctrl-Z after a carriage return", " BYTE 1\r\x1A", "01"},
      {"zero byte ends the line's text", " BYTE 1,2\0,3\n BYTE 4\n"s, "01 02 04"},
      {"zero byte at the start of a line", "\0 BYTE 9\n BYTE 4\n"s, "04"},
      {"empty file", "", ""},
      {"only line feeds", "\n\n\n", ""},
      {"tabs between fields", "\tBYTE\t1\nL\tBYTE\t2\t\tcomment\n", "01 02"},
      {"lower case operation and digits", " byte >1f,>a0\n", "1F A0"},
      {"END ends the pass", " BYTE 1\n END\n BYTE 2\n", "01"},
      {"END with an operand", " BYTE 1\n END START\n BYTE 2\n", "01"},
  };
  for (const LineCase& c : cases) {
    const AssemblyRun run = assemble(c.source);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(object_code(run.file("t.mpo")), c.code) << c.name;
    EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{}) << c.name;
    EXPECT_NE(run.err.find("Assembly complete 0 Errors 0 Warnings\n"), std::string::npos)
        << c.name << ": " << run.err;
  }
}

// The listing shows each line's text as read, without its line end.
TEST(Reader, ListedText) {
  const LineCase cases[] = {
      {"carriage return before line feed", " BYTE 1\r\n", " 0000 01           BYTE 1"},
      {"lone carriage return", " BYTE 1\r BYTE 2\n", " 0000 01           BYTE 1\r BYTE 2"},
      {"zero byte", " BYTE 1\0 TEXT\n"s, " 0000 01           BYTE 1"},
      {"tabs kept", "\tBYTE\t1\n", " 0000 01          \tBYTE\t1"},
      {"bytes from 0x80 up", "* \x80\xA0\xFF comment\n",
       std::string(18, ' ') + "* \x80\xA0\xFF comment"},
      {"lower case kept", " byte 1 \xE9t\xE9\n", " 0000 01           byte 1 \xE9t\xE9"},
  };
  for (const LineCase& c : cases) {
    const AssemblyRun run = assemble(c.source);
    EXPECT_EQ(listed_lines(run.file("t.lst")), std::vector<std::string>{c.code}) << c.name;
  }
}

TEST(Reader, BytesFrom0x80Up) {
  // Quoted text keeps them unchanged; the upper-casing touches only a to z.
  AssemblyRun run = assemble(" TEXT '\xE9\x80\xFFz\t'\n BYTE '\xE0'\n");
  EXPECT_EQ(object_code(run.file("t.mpo")), "E9 80 FF 7A 09 E0");
  EXPECT_EQ(run.status, 0);
  // Outside quotes such a byte is no part of the language: an error, not a crash.
  run = assemble(" BYTE \xFF\n\xFF\xFE BYTE 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
}

TEST(Reader, LongLinesAreKeptWhole) {
  // The operand field runs to column 82: its last item is YY1+>80, not YY1+>8.
  std::string line = " BYTE  ";
  for (int i = 0; i < 34; ++i) line += "0,";
  line += "YY1+>80";
  ASSERT_EQ(line.size(), 82u);
  AssemblyRun run = assemble("YY1 EQU 1\n" + line + "\n");
  std::string code;
  for (int i = 0; i < 34; ++i) code += "00 ";
  EXPECT_EQ(object_code(run.file("t.mpo")), code + "81");
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
  // The listing still shows 61 characters of the text, 59 with line numbers.
  const std::vector<std::string> listed = listed_lines(run.file("t.lst"));
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed[1], " 0000 00 00 00 00 " + line.substr(0, 61));
  run = assemble("YY1 EQU 1\n" + line + "\n", {"-n"});
  EXPECT_EQ(listed_lines(run.file("t.lst"))[1], " 0002 0000 00000000 " + line.substr(0, 59));
}

TEST(Reader, LineOfSeveralMegabytes) {
  const std::string comment(4 << 20, 'x');
  const std::string huge = " BYTE 1 " + comment;
  AssemblyRun run = assemble(huge + "\n BYTE 2\n" + huge);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(object_code(run.file("t.mpo")), "01 02 01");
  const std::vector<std::string> listed = listed_lines(run.file("t.lst"));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0], " 0000 01          " + huge.substr(0, 61));

  // Without a listing file a line with an error goes to standard output whole.
  const std::string bad = " DATA GHOST " + comment;
  run = assemble(bad + "\n", {"-l"});
  EXPECT_EQ(run.out, std::string(18, ' ') + bad + "\n *********  Undefined symbol\n");

  // A long operand field is read to its end.
  std::string items = " BYTE ";
  std::string code;
  for (int i = 0; i < 100000; ++i) {
    items += i % 2 == 0 ? "1," : "2,";
    code += i % 2 == 0 ? "01 " : "02 ";
  }
  run = assemble(items + ">AB\n");
  EXPECT_EQ(object_code(run.file("t.mpo")), code + "AB");
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
}

// Sources of arbitrary bytes and fragments: every run ends normally or with a diagnostic,
// and every object file it leaves is sound.
TEST(Reader, ArbitraryBytes) {
  const std::vector<std::string> pieces = {
      " BYTE ", " DATA ", " TEXT '",  " COPY ", " END", "LAB",       ",",         "'",
      "\t",     " ",      "\r",       "\n",     "\r\n", "\x1A",      "\0"s,       "\x80",
      "\xFF",   ">1F",    "1",        "*",      "$",    " DORG >40", " AORG >10", " RTEXT -'",
      " REF X", " EQU 3", " IDT 'q'", "(",      ")",    "+",         "99999"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string source;
    const int count = static_cast<int>(next() % 60);
    for (int i = 0; i < count; ++i) {
      if (next() % 4 == 0) {
        source += static_cast<char>(next() & 0xFF);
      } else {
        source += pieces[next() % pieces.size()];
      }
    }
    const AssemblyRun run =
        run_with({{"t.asm", source}, {"X", " BYTE 1\n"}, {"LAB", source}}, {"-x", "t.asm"});
    EXPECT_TRUE(run.status == 0 || run.status == 1) << ::testing::PrintToString(source);
    if (run.err.find("Assembly complete") != std::string::npos) {
      EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{})
          << ::testing::PrintToString(source);
    }
  }
}

struct CopyCase {
  const char* name;
  std::map<std::string, std::string> files;  // besides t.asm
  std::string source;
  std::string code;
  std::string summary = "0 Errors 0 Warnings";
};

TEST(Copy, InsertsTheFile) {
  const std::string long_name(100, 'n');
  const CopyCase cases[] = {
      {"name upper-cased",
       {{"INC.ASM", " BYTE 2\n"}},
       " BYTE 1\n COPY inc.asm\n BYTE 3\n",
       "01 02 03"},
      {"name as spelled", {{"inc.asm", " BYTE 2\n"}}, " COPY inc.asm\n", "02"},
      {"name as spelled in mixed case", {{"Inc.Asm", " BYTE 2\n"}}, " COPY Inc.Asm\n", "02"},
      {"name in lower case", {{"inc.asm", " BYTE 2\n"}}, " COPY Inc.ASM\n", "02"},
      {"upper case found first",
       {{"INC.ASM", " BYTE 2\n"}, {"inc.asm", " BYTE 8\n"}},
       " COPY inc.asm\n",
       "02"},
      {"name with a directory", {{"sub.d/inc.asm", " BYTE 2\n"}}, " copy sub.d/inc.asm\n", "02"},
      {"text after the name is a comment",
       {{"INC.ASM", " BYTE 2\n"}},
       " COPY inc.asm  more text\n",
       "02"},
      {"a tab ends the name", {{"INC.ASM", " BYTE 2\n"}}, "\tCOPY\tinc.asm\tcomment\n", "02"},
      // A character from 0x7F up ends the name and is left as a trailing operand.
      {"0x7F ends the name",
       {{"INC", " BYTE 2\n"}},
       " COPY inc\x7F.asm\n",
       "02",
       "0 Errors 1 Warnings"},
      {"0x80 ends the name",
       {{"INC", " BYTE 2\n"}},
       " COPY inc\x80\n",
       "02",
       "0 Errors 1 Warnings"},
      {"long name kept whole", {{long_name, " BYTE 2\n"}}, " COPY " + long_name + "\n", "02"},
      {"last line of the COPY file without line feed",
       {{"INC.ASM", " BYTE 2"}},
       " COPY inc.asm\n BYTE 3\n",
       "02 03"},
      {"COPY file with CR LF and Ctrl-Z",
       {{"INC.ASM", " BYTE 2\r\n\x1A BYTE 9\r\n"}},
       " COPY inc.asm\n BYTE 3\n",
       "02 03"},
      {"zero byte in the COPY file", {{"INC.ASM", " BYTE 2\0,9\n"s}}, " COPY inc.asm\n", "02"},
      {"empty COPY file", {{"INC.ASM", ""}}, " BYTE 1\n COPY inc.asm\n BYTE 3\n", "01 03"},
      {"END inside the COPY file",
       {{"INC.ASM", " BYTE 2\n END\n BYTE 9\n"}},
       " COPY inc.asm\n BYTE 3\n",
       "02 03"},
      {"END in the main source after COPY",
       {{"INC.ASM", " BYTE 2\n"}},
       " COPY inc.asm\n END\n BYTE 3\n",
       "02"},
      {"COPY as the last line",
       {{"INC.ASM", " BYTE 2\n BYTE 3\n"}},
       " BYTE 1\n COPY inc.asm\n",
       "01 02 03"},
      {"COPY as a last line without line feed",
       {{"INC.ASM", " BYTE 2\n"}},
       " BYTE 1\n COPY inc.asm",
       "01 02"},
      {"the same file twice",
       {{"INC.ASM", " BYTE 2\n"}},
       " COPY inc.asm\n COPY inc.asm\n",
       "02 02"},
      {"two files",
       {{"ONE", " BYTE 1\n"}, {"TWO", " BYTE 2\n"}},
       " COPY one\n COPY two\n",
       "01 02"},
      {"COPY without a name", {}, " COPY\n BYTE 1\n", "01", "1 Errors 0 Warnings"},
      {"COPY with only a comment", {}, " COPY  \n BYTE 1\n", "01", "1 Errors 0 Warnings"},
  };
  for (const CopyCase& c : cases) {
    std::map<std::string, std::string> files = c.files;
    files["t.asm"] = c.source;
    const AssemblyRun run = run_with(files, {"t.asm"});
    EXPECT_EQ(object_code(run.file("t.mpo")), c.code) << c.name;
    EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete " + c.summary + "\n") << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // The COPY file itself is only read.
    for (const auto& [name, text] : c.files) EXPECT_EQ(run.file(name), text) << c.name;
  }
}

// Line numbers and file letters: COPY files are numbered by the COPY directives of the
// pass, including one without a name, and count their own lines from 1.
TEST(Copy, NumberingInTheListing) {
  const AssemblyRun run =
      run_with({{"t.asm", " COPY\n COPY one\n BYTE 9\n COPY one\n"}, {"ONE", " BYTE 1\n BYTE 2\n"}},
               {"-n", "t.asm"});
  const std::vector<std::string> expected = {
      " 0001                COPY",     " *********  Missing operand",
      " 0002                COPY one", "B0001 0000 01        BYTE 1",
      "B0002 0001 02        BYTE 2",   " 0003 0002 09        BYTE 9",
      " 0004                COPY one", "C0001 0003 01        BYTE 1",
      "C0002 0004 02        BYTE 2",
  };
  EXPECT_EQ(listed_lines(run.file("t.lst")), expected);
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
}

struct FatalCase {
  const char* name;
  std::map<std::string, std::string> files;  // besides t.asm
  std::string source;
  std::map<std::string, std::size_t> read_fails_after;
  std::vector<std::string> directories;
  std::string err;  // after the banner and the source's name
  std::string out;
};

TEST(Copy, FatalProblems) {
  const std::string open_failed = " *********  Error in opening copy file\n";
  const FatalCase cases[] = {
      {"missing file",
       {},
       " BYTE 1\n COPY nope.asm\n",
       {},
       {},
       "File: NOPE.ASM\n" + kAbnormal,
       open_failed},
      {"no spelling matches",
       {{"Inc.asm", " BYTE 2\n"}},
       " COPY INC.asm\n",
       {},
       {},
       "File: INC.ASM\n" + kAbnormal,
       open_failed},
      {"directory",
       {{"INC.ASM", ""}},
       " COPY inc.asm\n",
       {},
       {"INC.ASM"},
       "File: INC.ASM\n" + kAbnormal,
       open_failed},
      {"nested COPY",
       {{"INC.ASM", " BYTE 2\n COPY two\n"}, {"TWO", " BYTE 3\n"}},
       " COPY inc.asm\n",
       {},
       {},
       kAbnormal,
       " *********  Nested copy files\n"},
      // Nesting is refused before the inner name is even looked at.
      {"nested COPY of a missing file",
       {{"INC.ASM", " COPY nope\n"}},
       " COPY inc.asm\n",
       {},
       {},
       kAbnormal,
       " *********  Nested copy files\n"},
      {"read error of the source",
       {},
       " BYTE 1\n BYTE 2\n",
       {{"t.asm", 9}},
       {},
       "KORA: Fatal error, can't read: t.asm\n" + kAbnormal,
       ""},
      {"read error of the COPY file",
       {{"INC.ASM", " BYTE 2\n BYTE 3\n"}},
       " COPY inc.asm\n",
       {{"INC.ASM", 3}},
       {},
       "KORA: Fatal error, can't read: INC.ASM\n" + kAbnormal,
       ""},
      // The name of the file that was opened, not the upper-cased one.
      {"read error of a COPY file found in lower case",
       {{"inc.asm", " BYTE 2\n BYTE 3\n"}},
       " COPY Inc.asm\n",
       {{"inc.asm", 3}},
       {},
       "KORA: Fatal error, can't read: inc.asm\n" + kAbnormal,
       ""},
  };
  for (const FatalCase& c : cases) {
    std::map<std::string, std::string> files = c.files;
    files["t.asm"] = c.source;
    files["t.mpo"] = "earlier object\n";
    files["t.lst"] = "earlier listing\n";
    const AssemblyRun run = run_with(files, {"t.asm"}, c.read_fails_after, c.directories);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, kBanner + "t.asm\n" + c.err) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    // A source that ends abnormally replaces none of its outputs.
    EXPECT_EQ(run.file("t.mpo"), "earlier object\n") << c.name;
    EXPECT_EQ(run.file("t.lst"), "earlier listing\n") << c.name;
  }
}

// The source is read again in pass 2; a file that fails then ends the source abnormally
// in the middle of its listing, and the earlier listing stays.
TEST(Copy, ReadErrorInPassTwoKeepsTheEarlierListing) {
  AssemblyRun run;
  run.files.files = {{"t.asm", " BYTE 1\n COPY inc.asm\n BYTE 3\n"},
                     {"INC.ASM", " BYTE 2\n"},
                     {"t.lst", "earlier listing\n"}};
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    FixedClock clock(kFixedEpoch);
    // Pass 1 reads INC.ASM whole; reading it again in pass 2 fails at once.
    struct FailingSecondRead : FileSystem {
      MemoryFileSystem& inner;
      int opened = 0;
      explicit FailingSecondRead(MemoryFileSystem& f) : inner(f) {}
      std::unique_ptr<InputStream> open_read(const std::string& path,
                                             std::string& reason) override {
        if (path == "INC.ASM" && ++opened == 2) inner.read_fails_after[path] = 0;
        return inner.open_read(path, reason);
      }
      std::unique_ptr<OutputFile> open_write(const std::string& path,
                                             std::string& reason) override {
        return inner.open_write(path, reason);
      }
      FileIdentity identify(const std::string& path) override { return inner.identify(path); }
      std::vector<std::string> find_files(const std::string& directory, std::string_view suffix,
                                          std::size_t max_depth, std::size_t max_names) override {
        return inner.find_files(directory, suffix, max_depth, max_names);
      }
      bool exists(const std::string& path) override { return inner.exists(path); }
    } files(run.files);
    Platform failing{files, clock, out, err};
    run.status = run_assembler(failing, {"t.asm"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kBanner + "t.asm\nKORA: Fatal error, can't read: INC.ASM\n" + kAbnormal);
  EXPECT_EQ(run.file("t.lst"), "earlier listing\n");
  EXPECT_EQ(run.files.files.count("t.mpo"), 0u);
}

TEST(Scanner, TakesCharacters) {
  Scanner scan;
  const std::string line = std::string("a\tZ\xE9~{") + std::string(kLinePadding, '\0');
  scan.source_line = std::string_view(line.data(), 6);
  std::vector<int> upper;
  for (int i = 0; i < 9; ++i) {
    scan.next_char();
    upper.push_back(scan.current_char);
  }
  // Upper-cased a to z only, a tab read as a space, zeros at and behind the end.
  EXPECT_EQ(upper, (std::vector<int>{'A', ' ', 'Z', 0xE9, '~', '{', 0, 0, 0}));

  scan.scan_ptr = 0;
  std::vector<int> raw;
  for (int i = 0; i < 7; ++i) {
    scan.next_raw_char();
    raw.push_back(scan.current_char);
  }
  EXPECT_EQ(raw, (std::vector<int>{'a', ' ', 'Z', 0xE9, '~', '{', 0}));

  scan.scan_ptr = 0;
  scan.current_char = 'Q';
  std::vector<int> taken;
  for (int i = 0; i < 8; ++i) taken.push_back(scan.take_string_char());
  // The string characters keep their case and the tab; current_char is left alone.
  EXPECT_EQ(taken, (std::vector<int>{'a', '\t', 'Z', 0xE9, '~', '{', 0, 0}));
  EXPECT_EQ(scan.current_char, 'Q');
}

}  // namespace
}  // namespace kora::testing
