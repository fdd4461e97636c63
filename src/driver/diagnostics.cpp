#include "driver/diagnostics.h"

#include "driver/fatal_error.h"
#include "driver/pass.h"
#include "source/scanner.h"

namespace kora {

void Diagnostics::report_error(const LineDiagnostic& reported) {
  const Severity severity = diagnostic(reported.code).severity;
  if (severity == Severity::Fatal) throw FatalDiagnostic(reported);
  ++line_reports_;
  if (!pass_.two() || line_error_count_ >= kMaxLineErrors) return;
  line_errors_[static_cast<std::size_t>(line_error_count_++)] = reported;
  if (severity == Severity::Warning) {
    ++warning_count_;
  } else {
    ++error_count_;
  }
}

Culprit Diagnostics::here() const { return {scan_.column(), 0}; }

Culprit Diagnostics::since(std::uint32_t column) const {
  const std::uint32_t end = scan_.column();
  return {column, end > column ? end - column : 0};
}

bool repeats_earlier_error(std::span<const LineDiagnostic> line, std::size_t index) {
  const LineDiagnostic& later = line[index];
  if (later.code != ERR_INVALID_EXPRESSION && later.code != ERR_INVALID_REGISTER) return false;
  const std::uint32_t start = later.at.column;
  const std::uint32_t end = start + later.at.length;
  for (std::size_t i = 0; i < index; ++i) {
    const LineDiagnostic& earlier = line[i];
    if (Diagnostics::is_warning(earlier.code)) continue;
    if (earlier.at.column >= start && earlier.at.column <= end && start != 0) return true;
  }
  return false;
}

}  // namespace kora
