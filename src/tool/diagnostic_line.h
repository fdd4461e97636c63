// The one-line form of a message that editors and build tools read, shared by the programs:
// "FILE:LINE:COLUMN: severity: message" for a message about a file, "PROGRAM: severity:
// message" for one that concerns no one file; in a terminal's colours when asked, and with the
// source line quoted under it and a caret under the culprit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kora {

// Warnings and errors are reported and counted; a fatal diagnostic ends the run; a note
// follows a message with where something it names was found and counts for nothing. Counted
// from 1, so that a table row left empty has no severity.
enum class Severity : std::uint8_t { Warning = 1, Error, Fatal, Note };

// Where a message points: a line of a file, or line 0 for the file as a whole; and on the
// line, the culprit: its first character's column, counted from 1 in the characters of the
// line as read (a tab is one, as in the listing), 0 for the line as a whole, and its length
// in characters (0: a point between characters).
struct Location {
  std::string_view file;
  std::size_t line = 0;
  std::size_t column = 0;
  std::size_t length = 0;
};

// How the messages are shown to the one who reads them.
struct MessageStyle {
  bool colour = false;  // the location bold, the severity in its colour, the caret green
  bool caret = false;   // the source line quoted under a message that has a column
};

// "FILE:LINE:COLUMN: severity: message" and a line end, without ":COLUMN" when the column
// is 0 and without ":LINE" too when the line is 0. No program name goes in front, so that an
// editor's error parser takes FILE for the file.
std::string diagnostic_line(Location where, Severity severity, std::string_view message,
                            MessageStyle style = {});
// "PROGRAM: severity: message" for a message that concerns no one file. A name of its own,
// so that a braced file name cannot pass for a program.
std::string program_diagnostic_line(std::string_view program, Severity severity,
                                    std::string_view message, MessageStyle style = {});
// What goes under the message line with style.caret when it has a column: the source line
// behind its number, and a caret under the culprit's first character with '~' under the rest:
//     12 | LOOP   MOVV A,B
//        |        ^~~~
// Tabs are shown as blanks to the next multiple of 8 columns, in the line and under it, so
// that the caret stands under its character whatever the terminal's tab stops; the bytes
// that continue a UTF-8 character take no column of their own. "" without a caret or column.
std::string quoted_source(Location where, std::string_view source_line, MessageStyle style);

}  // namespace kora
