#include "driver/diagnostics.h"

#include "driver/fatal_error.h"
#include "driver/pass.h"

namespace kora {

void Diagnostics::report_error(DiagnosticCode code) {
  const Severity severity = diagnostic(code).severity;
  if (severity == Severity::Fatal) throw FatalDiagnostic(code);
  if (!pass_.two() || line_error_count_ >= kMaxLineErrors) return;
  line_errors_[static_cast<std::size_t>(line_error_count_++)] = code;
  if (severity == Severity::Warning) {
    ++warning_count_;
  } else {
    ++error_count_;
  }
}

}  // namespace kora
