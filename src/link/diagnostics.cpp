#include "link/diagnostics.h"

namespace kora::link {

void Diagnostics::error(std::string_view file, std::size_t line, std::string_view message) {
  ++errors_;
  print(file, line, "error", message);
}

void Diagnostics::warning(std::string_view file, std::size_t line, std::string_view message) {
  print(file, line, "warning", message);
}

void Diagnostics::print(std::string_view file, std::size_t line, std::string_view kind,
                        std::string_view message) {
  err_ << program_ << ": ";
  if (!file.empty()) {
    err_ << file;
    if (line != 0) err_ << ':' << line;
    err_ << ": ";
  }
  err_ << kind << ": " << message << '\n';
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
