// Numbered diagnostics: recorded for the current line in pass 2 and counted for the summary;
// a fatal code ends the run at once, which prints its message line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver/diagnostic_codes.h"

namespace kora {

class Pass;

class Diagnostics {
 public:
  static constexpr int kMaxLineErrors = 6;

  explicit Diagnostics(const Pass& pass) : pass_(pass) {}

  static bool is_warning(DiagnosticCode code) {
    return diagnostic(code).severity == Severity::Warning;
  }

  // Returns for warnings and errors; a fatal code throws FatalDiagnostic.
  void report_error(DiagnosticCode code);
  void start_file() { error_count_ = warning_count_ = 0; }
  void start_line() { line_error_count_ = 0; }

  // The codes recorded for the current line, in the order reported.
  std::span<const DiagnosticCode> line_errors() const {
    return {line_errors_.data(), static_cast<std::size_t>(line_error_count_)};
  }
  std::uint32_t error_count() const { return error_count_; }
  std::uint32_t warning_count() const { return warning_count_; }

 private:
  const Pass& pass_;
  std::array<DiagnosticCode, kMaxLineErrors> line_errors_{};
  int line_error_count_ = 0;
  std::uint32_t error_count_ = 0;
  std::uint32_t warning_count_ = 0;
};

}  // namespace kora
