// The one-line form of a message that editors and build tools read, shared by the programs:
// "FILE:LINE:COLUMN: severity: message" for a message about a file, "PROGRAM: severity: message"
// for one that concerns no one file.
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

// "FILE:LINE:COLUMN: severity: message" and a line end, without ":LINE:COLUMN" when the line
// is 0 and without ":COLUMN" when the column is 0. No program name goes in front, so that an
// editor's error parser takes FILE for the file.
std::string diagnostic_line(Location where, Severity severity, std::string_view message);
// "PROGRAM: severity: message" for a message that concerns no one file. A name of its own,
// so that a braced file name cannot pass for a program.
std::string program_diagnostic_line(std::string_view program, Severity severity,
                                    std::string_view message);

}  // namespace kora
