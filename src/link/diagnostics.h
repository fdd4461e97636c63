// The linker's messages on standard error: "FILE:LINE: error: MESSAGE", without the line
// when no record is concerned, and "kora-link: error: MESSAGE" when no one file is. A
// program that links as part of its work (the simulator) puts its own name there. In
// colour when the command line and standard error ask for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "tool/diagnostic_line.h"

namespace kora::link {

class Diagnostics {
 public:
  explicit Diagnostics(OutputStream& err, MessageStyle style = {},
                       std::string_view program = "kora-link")
      : err_(err), style_(style), program_(program) {}

  // The style given at first holds until the command line has been read.
  void show_as(MessageStyle style) { style_ = style; }

  void error(std::string_view file, std::size_t line, std::string_view message);
  void error(std::string_view message) { error("", 0, message); }
  void warning(std::string_view file, std::size_t line, std::string_view message);

  int error_count() const { return errors_; }

 private:
  void print(std::string_view file, std::size_t line, Severity severity, std::string_view message);

  OutputStream& err_;
  MessageStyle style_;
  std::string program_;
  int errors_ = 0;
};

// Errors of one kind that can come by the thousand (one module given many times): the first
// kShown are printed, the rest only counted and summed up in one line by finish().
class RepeatedErrors {
 public:
  static constexpr std::size_t kShown = 50;

  // kind names one error, kinds several: "duplicate definition", "duplicate definitions".
  RepeatedErrors(Diagnostics& diagnostics, std::string_view kind, std::string_view kinds)
      : diagnostics_(diagnostics), kind_(kind), kinds_(kinds) {}

  void error(std::string_view file, std::size_t line, std::string_view message);
  void error(std::string_view message) { error("", 0, message); }
  // "kora-link: error: 59950 more duplicate definitions" when errors were held back.
  void finish();

 private:
  Diagnostics& diagnostics_;
  std::string kind_;
  std::string kinds_;
  std::size_t count_ = 0;
};

}  // namespace kora::link
