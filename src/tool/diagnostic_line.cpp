#include "tool/diagnostic_line.h"

#include <algorithm>

namespace kora {
namespace {

// The colours of the parts of a message, as select graphic rendition parameters.
constexpr std::string_view kLocusColour = "01";       // bold
constexpr std::string_view kErrorColour = "01;31";    // bold red
constexpr std::string_view kWarningColour = "01;35";  // bold magenta
constexpr std::string_view kNoteColour = "01;36";     // bold cyan
constexpr std::string_view kCaretColour = "01;32";    // bold green
constexpr std::size_t kTabStop = 8;
// The source line's number stands right-aligned in at least this many columns.
constexpr std::size_t kLineNumberWidth = 4;

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Fatal: return "fatal error";
    case Severity::Note: return "note";
  }
  return "error";
}

std::string_view severity_colour(Severity severity) {
  switch (severity) {
    case Severity::Warning: return kWarningColour;
    case Severity::Note: return kNoteColour;
    case Severity::Error:
    case Severity::Fatal: return kErrorColour;
  }
  return kErrorColour;
}

// The part, set in its colour when the style asks for colours. Each colour is ended with
// the rest of the terminal's line cleared, so that a line that scrolls keeps no background.
void append_part(std::string& text, std::string_view part, std::string_view colour,
                 MessageStyle style) {
  if (!style.colour) {
    text += part;
    return;
  }
  text += "\x1b[";
  text += colour;
  text += "m\x1b[K";
  text += part;
  text += "\x1b[m\x1b[K";
}

// "LOCUS: severity: message" and the line end.
std::string message_line(std::string_view locus, Severity severity, std::string_view message,
                         MessageStyle style) {
  std::string text;
  append_part(text, std::string(locus) + ':', kLocusColour, style);
  text += ' ';
  append_part(text, std::string(severity_name(severity)) + ": ", severity_colour(severity), style);
  text += message;
  text += '\n';
  return text;
}

bool continues_utf8_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string diagnostic_line(Location where, Severity severity, std::string_view message,
                            MessageStyle style) {
  std::string locus(where.file);
  if (where.line != 0) {
    locus += ':';
    locus += std::to_string(where.line);
    if (where.column != 0) {
      locus += ':';
      locus += std::to_string(where.column);
    }
  }
  return message_line(locus, severity, message, style);
}

std::string program_diagnostic_line(std::string_view program, Severity severity,
                                    std::string_view message, MessageStyle style) {
  return message_line(program, severity, message, style);
}

std::string quoted_source(Location where, std::string_view source_line, MessageStyle style) {
  if (!style.caret || where.column == 0) return "";
  // The culprit's characters [first, after) and the display columns they span; characters
  // past the line's end (a missing operand) are taken for blanks.
  const std::size_t first = where.column - 1;
  const std::size_t after = first + std::max<std::size_t>(where.length, 1);
  std::string shown;
  std::size_t display = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < std::max(source_line.size(), after); ++i) {
    if (i == first) start = display;
    const char c = i < source_line.size() ? source_line[i] : ' ';
    if (c == '\t') {
      const std::size_t blanks = kTabStop - display % kTabStop;
      if (i < source_line.size()) shown.append(blanks, ' ');
      display += blanks;
    } else {
      if (i < source_line.size()) shown += c;
      if (!continues_utf8_character(c)) ++display;
    }
    if (i + 1 == after) end = display;
  }

  const std::string number = std::to_string(where.line);
  const std::size_t width = std::max(number.size(), kLineNumberWidth);
  std::string text(1 + width - number.size(), ' ');
  text += number;
  text += " | ";
  text += shown;
  text += '\n';
  text.append(1 + width, ' ');
  text += " | ";
  text.append(start, ' ');
  std::string caret = "^";
  caret.append(std::max<std::size_t>(end - start, 1) - 1, '~');
  append_part(text, caret, kCaretColour, style);
  text += '\n';
  return text;
}

}  // namespace kora
