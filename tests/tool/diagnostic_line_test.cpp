// The message line the programs share: the assembler's --diagnostics=gnu lines, the
// linker's, the object tools' and the simulator's messages; their colours and the source
// line quoted under them.
#include "tool/diagnostic_line.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

constexpr MessageStyle kColour{.colour = true};
constexpr MessageStyle kCaret{.caret = true};

TEST(DiagnosticLine, FileLineColumnSeverityMessage) {
  struct Case {
    std::size_t line;
    std::size_t column;
    Severity severity;
    const char* expected;
  };
  const Case cases[] = {
      {12, 0, Severity::Warning, "dir/t.asm:12: warning: Value truncated\n"},
      {1, 0, Severity::Error, "dir/t.asm:1: error: Value truncated\n"},
      {70000, 0, Severity::Fatal, "dir/t.asm:70000: fatal error: Value truncated\n"},
      {3, 8, Severity::Error, "dir/t.asm:3:8: error: Value truncated\n"},
      {2, 1, Severity::Note, "dir/t.asm:2:1: note: Value truncated\n"},
      // No line is current: the file alone, whatever the column.
      {0, 0, Severity::Fatal, "dir/t.asm: fatal error: Value truncated\n"},
      {0, 5, Severity::Fatal, "dir/t.asm: fatal error: Value truncated\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diagnostic_line({"dir/t.asm", c.line, c.column}, c.severity, "Value truncated"),
              c.expected);
  }
  // A file named by an empty argument is still named, as the empty text it is.
  EXPECT_EQ(diagnostic_line({""}, Severity::Error, "cannot read the file"),
            ": error: cannot read the file\n");
}

TEST(DiagnosticLine, NoFileConcerned) {
  EXPECT_EQ(program_diagnostic_line("kora-link", Severity::Error, "no input files"),
            "kora-link: error: no input files\n");
  EXPECT_EQ(program_diagnostic_line("kora-sim", Severity::Warning, "W"), "kora-sim: warning: W\n");
}

TEST(DiagnosticLine, ColoursOfTheParts) {
  // The location bold, each severity in its colour, the message plain; every colour ends
  // with the rest of the terminal's line cleared.
  struct Case {
    Severity severity;
    const char* severity_part;
  };
  const Case cases[] = {
      {Severity::Error, "\x1b[01;31m\x1b[Kerror: "},
      {Severity::Fatal, "\x1b[01;31m\x1b[Kfatal error: "},
      {Severity::Warning, "\x1b[01;35m\x1b[Kwarning: "},
      {Severity::Note, "\x1b[01;36m\x1b[Knote: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        diagnostic_line({"t.asm", 3, 8}, c.severity, "M", kColour),
        std::string("\x1b[01m\x1b[Kt.asm:3:8:\x1b[m\x1b[K ") + c.severity_part + "\x1b[m\x1b[KM\n");
  }
  EXPECT_EQ(program_diagnostic_line("kora-link", Severity::Error, "no input files", kColour),
            "\x1b[01m\x1b[Kkora-link:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[K"
            "no input files\n");
}

TEST(QuotedSource, CaretUnderTheCulprit) {
  struct Case {
    Location where;
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      // MOVV is the line's sixth to ninth character; the tab before it reaches column 8.
      {{"t.asm", 3, 6, 4},
       "LOOP\tMOVV A,B",
       "    3 | LOOP    MOVV A,B\n"
       "      |         ^~~~\n"},
      // A culprit that is a tab is underlined as wide as it is shown.
      {{"t.asm", 3, 2, 1},
       "X\tEQU 1",
       "    3 | X       EQU 1\n"
       "      |  ^~~~~~~\n"},
      // The two bytes of an accented letter are one character on the screen.
      {{"t.asm", 7, 6, 1},
       "* \xc3\xa9\tX",
       "    7 | * \xc3\xa9     X\n"
       "      |         ^\n"},
      // A missing operand: the caret behind the line's end; no length is one character.
      {{"t.asm", 9, 12, 0},
       "       BYTE",
       "    9 |        BYTE\n"
       "      |            ^\n"},
      // The number column widens for a number of more than four digits.
      {{"t.asm", 12345, 1, 2},
       "AB",
       " 12345 | AB\n"
       "       | ^~\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoted_source(c.where, c.line, kCaret), c.expected) << c.line;
  }
  // Nothing without a column or without the caret asked for.
  EXPECT_EQ(quoted_source({"t.asm", 3}, "LOOP", kCaret), "");
  EXPECT_EQ(quoted_source({"t.asm", 3, 1, 4}, "LOOP", {}), "");
}

TEST(QuotedSource, CaretInGreen) {
  EXPECT_EQ(quoted_source({"t.asm", 3, 2, 3}, " NOP", {.colour = true, .caret = true}),
            "    3 |  NOP\n"
            "      |  \x1b[01;32m\x1b[K^~~\x1b[m\x1b[K\n");
}

}  // namespace
}  // namespace kora
