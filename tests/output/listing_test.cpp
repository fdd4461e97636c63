// The listing: the columns of every kind of line with and without line numbers, page
// counting under UNL and PAGE, forced lines, line numbers from 10000 on, and a fatal
// message when the page is full.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

std::string page_header(int page, const std::string& title = "") {
  std::string header = page == 1 ? "" : "\f";
  header += "NO$IDT      VORTAN8 Assembler PC 4.0               Wed Mar 05 14:07:09 1997\n";
  std::string padded = title;
  padded.resize(60, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%04d", page);
  return header + padded + "    PAGE " + number + "\n\n";
}

// The listing's lines after the first page header, up to the blank line before the summary.
std::vector<std::string> listed_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::size_t at = listing.find("\n\n");
  if (at == std::string::npos) return lines;
  at += 2;
  for (std::size_t end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
    if (end == at) break;
    lines.push_back(listing.substr(at, end - at));
  }
  return lines;
}

std::string repeat_lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

struct ColumnCase {
  const char* name;
  std::string source;
  std::size_t line;  // which listed line to look at
  std::string plain;
  std::string numbered;  // with -n
};

TEST(ListingColumns, EveryKindOfLine) {
  const std::string s12(12, ' ');
  const std::string s9(9, ' ');
  const ColumnCase cases[] = {
      {"Instruction", "LOOP   MOV  %>1F,R4", 0, " 0000 72 1F 04    LOOP   MOV  %>1F,R4",
       " 0001 0000 721F04   LOOP   MOV  %>1F,R4"},
      {"Aorg", "       AORG >100", 0, " 0100 " + s12 + "       AORG >100",
       " 0001 0100 " + s9 + "       AORG >100"},
      {"Rorg", "       RORG >20", 0, " 0020 " + s12 + "       RORG >20",
       " 0001 0020 " + s9 + "       RORG >20"},
      {"Dorg", "       DORG >40", 0, " 0040 " + s12 + "       DORG >40",
       " 0001 0040 " + s9 + "       DORG >40"},
      {"Bss", "       BYTE 1\n       BSS  4", 1, " 0001 " + s12 + "       BSS  4",
       " 0002 0001 " + s9 + "       BSS  4"},
      {"Bes", "       BES  4", 0, " 0004 " + s12 + "       BES  4",
       " 0001 0004 " + s9 + "       BES  4"},
      // The pad byte is not shown; the line shows the aligned address.
      {"EvenWithPadByte", "       BYTE 1\n       EVEN", 1, " 0002 " + s12 + "       EVEN",
       " 0002 0002 " + s9 + "       EVEN"},
      {"Text", "       TEXT 'AB'", 0,
       " 0000 41 42       "
       "       TEXT 'AB'",
       " 0001 0000 4142            TEXT 'AB'"},
      {"Rtext", "       RTEXT 'AB'", 0,
       " 0000 42 41       "
       "       RTEXT 'AB'",
       " 0001 0000 4241            RTEXT 'AB'"},
      {"Byte", "       BYTE 1", 0,
       " 0000 01          "
       "       BYTE 1",
       " 0001 0000 01              BYTE 1"},
      {"Data", "       DATA >1234", 0,
       " 0000 12 34       "
       "       DATA >1234",
       " 0001 0000 1234            DATA >1234"},
      {"Rbyte", "       RBYTE >12", 0,
       " 0000 21          "
       "       RBYTE >12",
       " 0001 0000 21              RBYTE >12"},
      {"Rdata", "       RDATA >1234", 0,
       " 0000 34 12       "
       "       RDATA >1234",
       " 0001 0000 3412            RDATA >1234"},
      {"Equ", "X      EQU  >ABCD", 0, "      ABCD        X      EQU  >ABCD",
       " 0001      ABCD     X      EQU  >ABCD"},
      {"LabelOnly", "       BYTE 1\nHERE", 1, "      0001        HERE", " 0002      0001     HERE"},
      {"Def", "X      EQU  1\n       DEF  X", 1, std::string(18, ' ') + "       DEF  X",
       " 0002" + std::string(15, ' ') + "       DEF  X"},
      {"Sdef", "X      EQU  1\n       SDEF X", 1, std::string(18, ' ') + "       SDEF X",
       " 0002" + std::string(15, ' ') + "       SDEF X"},
      {"Ref", "       REF  E", 0, std::string(18, ' ') + "       REF  E",
       " 0001" + std::string(15, ' ') + "       REF  E"},
      {"Idt", "       IDT  'P'", 0, std::string(18, ' ') + "       IDT  'P'",
       " 0001" + std::string(15, ' ') + "       IDT  'P'"},
      {"Option", "       OPTION B", 0, std::string(18, ' ') + "       OPTION B",
       " 0001" + std::string(15, ' ') + "       OPTION B"},
      {"End", "       BYTE 1\n       END", 1, std::string(18, ' ') + "       END",
       " 0002" + std::string(15, ' ') + "       END"},
      {"Comment", "* a comment", 0, std::string(18, ' ') + "* a comment",
       " 0001" + std::string(15, ' ') + "* a comment"},
      {"EmptyLine", "", 0, std::string(18, ' '), " 0001" + std::string(15, ' ')},
      // Tabs and case are printed as read.
      {"RawText", "lab\tnop", 0, " 0000 00          lab\tnop", " 0001 0000 00       lab\tnop"},
      {"SecondLineOfBytes", "       BYTE 1,2,3,4,5,6", 1, " 0004 05 06       ",
       "      0004 0506     "},
      {"FullSecondLine", "       DATA 1,2,3,4", 1, " 0004 00 03 00 04 ", "      0004 00030004 "},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> plain = listed_lines(assemble(c.source + "\n").file("t.lst"));
    ASSERT_GT(plain.size(), c.line);
    EXPECT_EQ(plain[c.line], c.plain);
    const std::vector<std::string> numbered =
        listed_lines(assemble(c.source + "\n", {"-n"}).file("t.lst"));
    ASSERT_GT(numbered.size(), c.line);
    EXPECT_EQ(numbered[c.line], c.numbered);
  }
}

TEST(ListingPages, MessageUnderUnlStaysOnFullPageAndListOpensTheNext) {
  // 56 lines fill the page up to its 59th line; under UNL the forced line is the 60th and
  // its message the 61st, since no header can be written; the first line after LIST opens
  // page 2.
  const std::string source =
      repeat_lines("* filler", 56) + "       UNL\n       MOVE\n       LIST\n* after\n";
  const AssemblyRun run = assemble(source);
  const std::string expected =
      page_header(1) + repeat_lines(std::string(18, ' ') + "* filler", 56) + std::string(18, ' ') +
      "       MOVE\n" + " *********  Invalid opcode\n" + page_header(2) + std::string(18, ' ') +
      "* after\n" + "\nAssembly complete 1 Errors 0 Warnings\n";
  EXPECT_EQ(run.file("t.lst"), expected);
}

TEST(ListingPages, PageLineWithDiagnosticIsListedOnTheNewPage) {
  const AssemblyRun run = assemble("* first\nLONGLABEL PAGE\n");
  EXPECT_EQ(run.file("t.lst"), page_header(1) + std::string(18, ' ') + "* first\n" +
                                   page_header(2) + std::string(18, ' ') + "LONGLABEL PAGE\n" +
                                   " *********  WARNING - Symbol truncated\n" +
                                   "\nAssembly complete 0 Errors 1 Warnings\n");
}

TEST(ListingPages, PageAsFirstLineOpensPageOne) {
  // The header the PAGE line writes leaves the count at 4, so 56 lines follow on page 1.
  const AssemblyRun run = assemble("       PAGE\n" + repeat_lines("* x", 57));
  EXPECT_EQ(run.file("t.lst"), page_header(1) + repeat_lines(std::string(18, ' ') + "* x", 56) +
                                   page_header(2) + std::string(18, ' ') + "* x\n" +
                                   "\nAssembly complete 0 Errors 0 Warnings\n");
}

TEST(ListingPages, TitleTakesEffectAtTheNextHeader) {
  // TITL lines are not listed; each title shows from the next page header on.
  const AssemblyRun run = assemble("       TITL 'Main loop'\n" + repeat_lines("* x", 57) +
                                   "       TITL 'Other'\n* y\n");
  EXPECT_EQ(run.file("t.lst"), page_header(1, "Main loop") +
                                   repeat_lines(std::string(18, ' ') + "* x", 57) +
                                   page_header(2, "Other") + std::string(18, ' ') + "* y\n" +
                                   "\nAssembly complete 0 Errors 0 Warnings\n");
}

TEST(ListingForcedLines, UnlistedLineWithErrorsGoesIntoTheListingFile) {
  // UNL from the first line on: the forced line and its messages are counted, but no page
  // header can be written while listing is off; the first line counted after LIST, the
  // blank line before the summary, opens page 1.
  const std::string source = "       UNL\n       BYTE 1,2,3,4,5,GHOST\n       NOP\n       LIST\n";
  const std::string messages =
      "       BYTE 1,2,3,4,5,GHOST\n"
      " *********  Undefined symbol\n"
      " *********  Invalid expression\n";
  const std::string tail =
      "\nAssembly complete 2 Errors 0 Warnings\n\nUndefined symbols:\nGHOST \n";
  EXPECT_EQ(assemble(source).file("t.lst"),
            std::string(18, ' ') + messages + page_header(1) + tail);
  // The forced line of a listing file carries its line number.
  EXPECT_EQ(assemble(source, {"-n"}).file("t.lst"),
            " 0002" + std::string(15, ' ') + messages + page_header(1) + tail);
}

TEST(ListingForcedLines, StandardOutputWithLineNumbers) {
  const std::string long_line = "       MOVE " + std::string(88, 'x');
  ASSERT_EQ(long_line.size(), 100u);
  const AssemblyRun run =
      run_kora({{"t.asm", "* main\n       COPY inc.asm\n       MOVE\n" + long_line + "\n"},
                {"inc.asm", "       NOP\n       MOVE\n"}},
               {"-ln", "t.asm"});
  const std::string s15(15, ' ');
  EXPECT_EQ(run.out, "A0002" + s15 + "       MOVE\n *********  Invalid opcode\n" + " 0003" + s15 +
                         "       MOVE\n *********  Invalid opcode\n" + " 0004" + s15 + long_line +
                         "\n *********  Invalid opcode\n");
  EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete 3 Errors 0 Warnings\n");
  EXPECT_EQ(run.files.files.count("t.lst"), 0u);
}

TEST(ListingLineNumbers, FromTenThousandOn) {
  // The main source shows five digits; a COPY file keeps its letter and the last four.
  const std::string main_source =
      repeat_lines("*", 9999) + "LAB    NOP\n       DATA LAB\n       COPY inc.asm\n";
  const std::string copy_source = repeat_lines("*", 10000) + "CLAB   NOP\n";
  const AssemblyRun run =
      run_kora({{"t.asm", main_source}, {"inc.asm", copy_source}}, {"-nx", "t.asm"});
  const std::string listing = run.file("t.lst");
  EXPECT_NE(listing.find("\n10000 0000 00       LAB    NOP\n"), std::string::npos);
  EXPECT_NE(listing.find("\n10001 0001 0000            DATA LAB\n"), std::string::npos);
  EXPECT_NE(listing.find("\n10002                      COPY inc.asm\n"), std::string::npos);
  EXPECT_NE(listing.find("\nA9999               *\n"), std::string::npos);
  EXPECT_NE(listing.find("\nA0001 0003 00       CLAB   NOP\n"), std::string::npos);
  EXPECT_NE(listing.find("\nLAB        0000'  10000   10001 \n"), std::string::npos);
  EXPECT_NE(listing.find("\nCLAB       0003'  A0001   \n"), std::string::npos);
}

TEST(ListingFatal, MessageOnStandardOutputAfterTheHeaderOfAFullPage) {
  // 57 lines fill page 1; the object file cannot take its records, so closing it at the end
  // is fatal. Counting the message line opens page 2 in the listing (written in place, so
  // that it shows); the message itself goes to standard output, and no summary follows.
  MemoryFileSystem files;
  files.files["t.asm"] = repeat_lines("* x", 57);
  files.devices.insert("t.lst");
  files.full.insert("t.mpo");
  AssemblyRun run = run_kora_on(std::move(files), {"t.asm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, " *********  Error writing to object file\n");
  EXPECT_EQ(run.err, kBanner + "t.asm\nKORA: Abnormal termination\n");
  EXPECT_EQ(run.file("t.lst"),
            page_header(1) + repeat_lines(std::string(18, ' ') + "* x", 57) + page_header(2));
}

}  // namespace
}  // namespace kora::testing
