// Numbered diagnostics: recorded for the current line in pass 2, counted for the summary,
// printed after the line; fatal codes are printed at once and end the run.
#pragma once

#include <array>
#include <cstdint>

#include "driver/diagnostic_codes.h"

namespace kora {

class Assembler;

class Diagnostics {
 public:
  static constexpr int kMaxLineErrors = 6;

  explicit Diagnostics(Assembler& as) : as_(as) {}

  static bool is_warning(DiagnosticCode code) {
    return diagnostic(code).severity == Severity::Warning;
  }

  // Returns for warnings and errors; a fatal code ends the run.
  void report_error(DiagnosticCode code);
  // The message line; with --diagnostics=gnu also "FILE:LINE: error: MESSAGE" on stderr,
  // without ":LINE" when no line is current (between the passes, at the end of a file).
  void print_error_line(DiagnosticCode code);
  void start_file() { error_count = warning_count = 0; }

  std::array<DiagnosticCode, kMaxLineErrors> line_errors{};
  int line_error_count = 0;
  std::uint32_t error_count = 0;
  std::uint32_t warning_count = 0;

 private:
  Assembler& as_;
};

}  // namespace kora
