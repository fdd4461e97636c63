// Numbered diagnostics: recorded for the current line in pass 2 and counted for the summary;
// a fatal code ends the run at once, which prints its message line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "driver/diagnostic_codes.h"

namespace kora {

class Pass;
class Scanner;
struct SymbolNode;

// What a diagnostic points at on its line: the 1-based column where the culprit starts (0:
// the line as a whole) and how many characters it takes (0: a point between characters).
struct Culprit {
  std::uint32_t column = 0;
  std::uint32_t length = 0;
};

// A diagnostic as reported: its code, its culprit, and what its message names besides the
// culprit's text: the symbol it concerns, the distance of a displacement or a truncated
// value before (value) and after (kept).
struct LineDiagnostic {
  DiagnosticCode code{};
  Culprit at;
  std::int32_t value = 0;
  std::int32_t kept = 0;
  const SymbolNode* symbol = nullptr;
};

class Diagnostics {
 public:
  static constexpr int kMaxLineErrors = 6;

  // The scanner gives a diagnostic its column when the reporter names no culprit.
  Diagnostics(const Pass& pass, const Scanner& scan) : pass_(pass), scan_(scan) {}

  static bool is_warning(DiagnosticCode code) {
    return diagnostic(code).severity == Severity::Warning;
  }

  // Returns for warnings and errors; a fatal code throws FatalDiagnostic. Without a culprit
  // the diagnostic points at the character being scanned.
  void report_error(DiagnosticCode code) { report_error({code, here()}); }
  void report_error(DiagnosticCode code, Culprit at) { report_error({code, at}); }
  void report_error(const LineDiagnostic& reported);
  void start_file() { error_count_ = warning_count_ = 0; }
  void start_line() { line_error_count_ = line_reports_ = 0; }
  // The diagnostics reported on the line in either pass, recorded or not: pass 1 notes for
  // pass 2 only what it scanned without one.
  std::uint32_t line_reports() const { return line_reports_; }

  // The character being scanned, and the characters from a column up to it.
  Culprit here() const;
  Culprit since(std::uint32_t column) const;

  // The diagnostics recorded for the current line, in the order reported.
  std::span<const LineDiagnostic> line_errors() const {
    return {line_errors_.data(), static_cast<std::size_t>(line_error_count_)};
  }
  std::uint32_t error_count() const { return error_count_; }
  std::uint32_t warning_count() const { return warning_count_; }

 private:
  const Pass& pass_;
  const Scanner& scan_;
  std::array<LineDiagnostic, kMaxLineErrors> line_errors_{};
  int line_error_count_ = 0;
  std::uint32_t line_reports_ = 0;
  std::uint32_t error_count_ = 0;
  std::uint32_t warning_count_ = 0;
};

// An error that only repeats what an earlier error of the line said about the same operand:
// a general verdict on an operand ("Invalid expression", "Invalid register value") whose
// culprit holds where an earlier error's culprit starts.
bool repeats_earlier_error(std::span<const LineDiagnostic> line, std::size_t index);

}  // namespace kora
