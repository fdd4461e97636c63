// Numbered diagnostics: recorded for the current line in pass 2, counted for the summary,
// printed after the line; fatal codes are printed at once and end the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/diagnostic_codes.h"

namespace kora {

class Assembler;

class Diagnostics {
 public:
  static constexpr int kMaxLineErrors = 6;

  explicit Diagnostics(Assembler& as) : as_(as) {}

  static const char* message(std::uint16_t code);
  static bool is_warning(std::uint16_t code) { return code <= LAST_WARNING_CODE; }

  // Returns for codes 0 to 23; a fatal code ends the run.
  void report_error(std::uint16_t code);
  // The message line; with --diagnostics=gnu also "FILE:LINE: error: MESSAGE" on stderr.
  void print_error_line(std::uint16_t code);
  void start_file() { error_count = warning_count = 0; }

  std::array<std::uint16_t, kMaxLineErrors> line_errors{};
  int line_error_count = 0;
  std::uint32_t error_count = 0;
  std::uint32_t warning_count = 0;

 private:
  // "FILE:LINE: warning: ", "error: " or "fatal error: " and the message; without a
  // current line (between the passes, at the end of a file) only "FILE: ".
  std::string gnu_line(std::uint16_t code) const;

  Assembler& as_;
};

}  // namespace kora
