#include "link/diagnostics.h"

namespace kora::link {

void Diagnostics::error(std::string_view file, std::size_t line, std::string_view message) {
  ++errors_;
  print(file, line, Severity::Error, message);
}

void Diagnostics::warning(std::string_view file, std::size_t line, std::string_view message) {
  print(file, line, Severity::Warning, message);
}

void Diagnostics::print(std::string_view file, std::size_t line, Severity severity,
                        std::string_view message) {
  // A message that concerns no one file names none.
  err_.write(file.empty() ? program_diagnostic_line(program_, severity, message, style_)
                          : diagnostic_line({file, line}, severity, message, style_));
  err_.flush();
}

void RepeatedErrors::error(std::string_view file, std::size_t line, std::string_view message) {
  if (++count_ <= kShown) diagnostics_.error(file, line, message);
}

void RepeatedErrors::finish() {
  if (count_ <= kShown) return;
  const std::size_t held_back = count_ - kShown;
  diagnostics_.error(std::to_string(held_back) + " more " + (held_back == 1 ? kind_ : kinds_));
}

}  // namespace kora::link
