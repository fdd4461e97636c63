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
  err_ << "kora-link: ";
  if (!file.empty()) {
    err_ << file;
    if (line != 0) err_ << ':' << line;
    err_ << ": ";
  }
  err_ << kind << ": " << message << '\n';
  err_.flush();
}

}  // namespace kora::link
