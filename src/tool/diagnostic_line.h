// The one-line form of a message that editors and build tools read, shared by the three
// programs: "PROGRAM: FILE:LINE: severity: message".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kora {

// Warnings and errors are reported and counted; a fatal diagnostic ends the run; a note
// follows a message with where something it names was found. Counted from 1, so that a
// table row left empty has no severity.
enum class Severity : std::uint8_t { Warning = 1, Error, Fatal, Note };

// Where a message points: a column of a line of a file, line 0 for the file as a whole, or
// column 0 for the line as a whole.
struct Location {
  std::string_view file;
  std::size_t line = 0;
  std::size_t column = 0;
};

// "PROGRAM: FILE:LINE:COLUMN: severity: message" and a line end, without "PROGRAM: " when
// program is empty (the assembler's lines name no program), without ":LINE:COLUMN" when the
// line is 0 and without ":COLUMN" when the column is 0.
std::string diagnostic_line(std::string_view program, Location where, Severity severity,
                            std::string_view message);
// "PROGRAM: severity: message" for a message that concerns no one file.
std::string diagnostic_line(std::string_view program, Severity severity, std::string_view message);

}  // namespace kora
