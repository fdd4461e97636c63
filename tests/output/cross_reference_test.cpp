// The cross-reference map: nine references to a line, the order of names, which
// occurrences count as defining, COPY file letters, pages of the map, and UNL at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

const std::string kMapTitle = "Label      Value   Defn    References";

std::string page_header(int page, const std::string& title) {
  std::string padded = title;
  padded.resize(60, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%04d", page);
  return std::string(page == 1 ? "" : "\f") +
         "NO$IDT      VORTAN8 Assembler PC 4.0               Wed Mar 05 14:07:09 1997\n" + padded +
         "    PAGE " + number + "\n\n";
}

// The lines of the map: everything behind its page header.
std::vector<std::string> map_lines(const std::string& listing) {
  std::vector<std::string> lines;
  const std::string title = kMapTitle + std::string(60 - kMapTitle.size(), ' ');
  std::size_t at = listing.find(title);
  if (at == std::string::npos) return lines;
  at = listing.find("\n\n", at) + 2;
  for (std::size_t end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(listing.substr(at, end - at));
  }
  return lines;
}

std::string line_ref(int line) {
  char text[8];
  std::snprintf(text, sizeof text, " %04d ", line);
  return text;
}

struct CountCase {
  int references;
  int map_lines;  // lines of the full map; the reduced map leaves out a symbol without any
};

TEST(CrossReferenceMap, NineReferencesToALine) {
  const CountCase cases[] = {{0, 1}, {1, 1}, {8, 1}, {9, 1}, {10, 2}, {17, 2}, {18, 2}, {19, 3}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.references);
    // LAB on line 1; its uses four to a line from line 2 on.
    std::string source = "LAB    NOP\n";
    std::vector<int> lines_of_refs;
    for (int i = 0; i < c.references; i += 4) {
      source += "       DATA LAB";
      lines_of_refs.push_back(2 + i / 4);
      for (int j = i + 1; j < c.references && j < i + 4; ++j) {
        source += ",LAB";
        lines_of_refs.push_back(2 + i / 4);
      }
      source += "\n";
    }
    std::vector<std::string> expected{"LAB        0000'   0001   "};
    for (std::size_t i = 0; i < lines_of_refs.size(); ++i) {
      if (i > 0 && i % 9 == 0) expected.push_back(std::string(26, ' '));
      expected.back() += line_ref(lines_of_refs[i]);
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.map_lines));
    EXPECT_EQ(map_lines(assemble(source, {"-x"}).file("t.lst")), expected);
    if (c.references == 0) expected.clear();
    EXPECT_EQ(map_lines(assemble(source, {"-r"}).file("t.lst")), expected);
  }
}

TEST(CrossReferenceMap, NamesInDescendingOrder) {
  // Entered in a scrambled order; trailing spaces sort below digits and letters, and a
  // leading $ below every letter.
  const AssemblyRun run = assemble(
      "AB     EQU  1\n$A     EQU  2\nZ9     EQU  3\nCC     EQU  4\nALPHA  EQU  5\n"
      "$A9    EQU  6\nZETA   EQU  7\nA1     EQU  8\nZ      EQU  9\nBB     EQU  10\n"
      "ABC    EQU  11\n",
      {"-x"});
  std::vector<std::string> names;
  for (const std::string& line : map_lines(run.file("t.lst"))) names.push_back(line.substr(0, 6));
  const std::vector<std::string> expected{"ZETA  ", "Z9    ", "Z     ", "CC    ",
                                          "BB    ", "ALPHA ", "ABC   ", "AB    ",
                                          "A1    ", "$A9   ", "$A    "};
  EXPECT_EQ(names, expected);
}

struct EntryCase {
  const char* name;
  std::string source;
  std::vector<std::string> map;
};

TEST(CrossReferenceMap, DefiningAndUsingOccurrences) {
  const EntryCase cases[] = {
      // The label's own reference comes first, its use on the same line after it.
      {"UseInOwnOperand", "LOOP   DATA LOOP\n", {"LOOP       0000'   0001    0001 "}},
      // DEF and SDEF name a symbol without defining it.
      {"DefAndSdef",
       "       DEF  LAB\nLAB    NOP\n       SDEF LAB2\nLAB2   NOP\n",
       {"LAB2       0001'   0004    0003 ", "LAB        0000'   0002    0001 "}},
      // REF is the defining line of an external symbol.
      {"Ref",
       "       DATA 0\n       REF  EXT\n       DATA EXT\n       DATA EXT+1\n",
       {"EXT        REF     0002    0003  0004 "}},
      // A second definition is neither the Defn nor a reference.
      {"MultiplyDefined",
       "X      NOP\nX      NOP\n       DATA X\n",
       {"X          0000'   0001    0003 "}},
      {"EquAbsolute", "N      EQU  >1F\n       BYTE N\n", {"N          001F    0001    0002 "}},
      {"Undefined", "       DATA U\n       DATA U\n", {"U          UNDEF           0001  0002 "}},
      // A register or location name is no symbol and records nothing.
      {"PredefinedNames", "       DATA R5,$,P3\n", {}},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map_lines(assemble(c.source, {"-x"}).file("t.lst")), c.map);
  }
}

TEST(CrossReferenceMap, ReferencesFromCopyFilesCarryTheirLetters) {
  const AssemblyRun run =
      run_kora({{"t.asm", "LAB    NOP\n       COPY c.asm\n       COPY c.asm\n       DATA LAB\n"},
                {"c.asm", "* copied\n       DATA LAB\n"}},
               {"-x", "t.asm"});
  EXPECT_EQ(map_lines(run.file("t.lst")),
            std::vector<std::string>{"LAB        0000'   0001   A0002 B0002  0004 "});
}

TEST(CrossReferenceMap, LongMapContinuesOnPagesWithItsTitle) {
  // 60 symbols: the map's first page is opened directly and holds 56 of them, the next
  // page the other 4.
  std::string source;
  for (int n = 0; n < 60; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "S%02d    EQU  %d\n", n, n);
    source += line;
  }
  const std::string listing = assemble(source, {"-x"}).file("t.lst");
  std::string map;
  for (int n = 59; n >= 0; --n) {
    if (n == 3) map += page_header(4, kMapTitle);
    char line[48];
    std::snprintf(line, sizeof line, "S%02d        %04X    %04d   \n", n, n, n + 1);
    map += line;
  }
  const std::string tail =
      "\nAssembly complete 0 Errors 0 Warnings\n" + page_header(3, kMapTitle) + map;
  ASSERT_GE(listing.size(), tail.size());
  EXPECT_EQ(listing.substr(listing.size() - tail.size()), tail);
}

TEST(CrossReferenceMap, LineNumbersBeyondSixteenBits) {
  std::string source;
  for (int i = 0; i < 65536; ++i) source += "*\n";
  source += "LAB    NOP\n       DATA LAB\n";
  const std::string listing = assemble(source, {"-nx"}).file("t.lst");
  EXPECT_NE(listing.find("\n65537 0000 00       LAB    NOP\n"), std::string::npos);
  EXPECT_EQ(map_lines(listing), std::vector<std::string>{"LAB        0000'  65537   65538 "});
}

TEST(CrossReferenceMap, UnlAtTheEndLeavesOutTheMapHeader) {
  const AssemblyRun run = assemble("LAB    NOP\n       UNL\n       DATA GONE\n", {"-x"});
  EXPECT_EQ(run.file("t.lst"), page_header(1, "") +
                                   " 0000 00          LAB    NOP\n"
                                   "                         DATA GONE\n"
                                   " *********  Undefined symbol\n"
                                   "\n"
                                   "Assembly complete 1 Errors 0 Warnings\n"
                                   "\n"
                                   "Undefined symbols:\n"
                                   "GONE  \n"
                                   "LAB        0000'   0001   \n"
                                   "GONE       UNDEF           0003 \n");
}

}  // namespace
}  // namespace kora::testing
