#include "tool/diagnostic_line.h"

namespace kora {
namespace {

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Fatal: return "fatal error";
    case Severity::Note: return "note";
  }
  return "error";
}

void append_message(std::string& text, Severity severity, std::string_view message) {
  text += severity_name(severity);
  text += ": ";
  text += message;
  text += '\n';
}

}  // namespace

std::string diagnostic_line(Location where, Severity severity, std::string_view message) {
  std::string text(where.file);
  if (where.line != 0) {
    text += ':';
    text += std::to_string(where.line);
    if (where.column != 0) {
      text += ':';
      text += std::to_string(where.column);
    }
  }
  text += ": ";
  append_message(text, severity, message);
  return text;
}

std::string program_diagnostic_line(std::string_view program, Severity severity,
                                    std::string_view message) {
  std::string text(program);
  text += ": ";
  append_message(text, severity, message);
  return text;
}

}  // namespace kora
