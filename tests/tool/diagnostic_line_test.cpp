// The message line the programs share: the assembler's --diagnostics=gnu lines, the
// linker's, the object tools' and the simulator's messages.
#include "tool/diagnostic_line.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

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

}  // namespace
}  // namespace kora
