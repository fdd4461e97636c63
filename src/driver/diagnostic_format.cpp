#include "driver/diagnostic_format.h"

namespace kora {
namespace {

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Fatal: return "fatal error";
  }
  return "error";
}

}  // namespace

std::string gnu_diagnostic_line(std::string_view file, std::uint32_t line, Severity severity,
                                std::string_view message) {
  std::string text(file);
  if (line != 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += severity_name(severity);
  text += ": ";
  text += message;
  text += '\n';
  return text;
}

}  // namespace kora
