// The linker's messages on standard error: "kora-link: FILE:LINE: error: MESSAGE", without
// the line when no record is concerned and without the file when no one file is.
#pragma once

#include <cstddef>
#include <ostream>
#include <string_view>

namespace kora::link {

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& err) : err_(err) {}

  void error(std::string_view file, std::size_t line, std::string_view message);
  void error(std::string_view message) { error("", 0, message); }
  void warning(std::string_view file, std::size_t line, std::string_view message);

  int error_count() const { return errors_; }

 private:
  void print(std::string_view file, std::size_t line, std::string_view kind,
             std::string_view message);

  std::ostream& err_;
  int errors_ = 0;
};

}  // namespace kora::link
