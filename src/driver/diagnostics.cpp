#include "driver/diagnostics.h"

#include "driver/assembler.h"

namespace kora {

void Diagnostics::report_error(DiagnosticCode code) {
  const Severity severity = diagnostic(code).severity;
  if (severity == Severity::Fatal) {
    // The message goes to standard output, not into the listing.
    as_.options.opt_listing = false;
    print_error_line(code);
    as_.raise_fatal();
  }
  if (!as_.pass.two() || line_error_count >= kMaxLineErrors) return;
  line_errors[static_cast<std::size_t>(line_error_count++)] = code;
  if (severity == Severity::Warning) {
    ++warning_count;
  } else {
    ++error_count;
  }
}

void Diagnostics::print_error_line(DiagnosticCode code) {
  const Diagnostic& row = diagnostic(code);
  const bool warning = row.severity == Severity::Warning;
  if (warning && as_.list.list_opt_no_warnings) return;
  Listing& listing = as_.listing;
  listing.list_count_line();
  listing.list_text(" *********  ", false);
  if (warning) listing.list_text("WARNING - ", false);
  listing.list_text(row.message, true);
  if (as_.options.opt_gnu_diagnostics) {
    const SourceReader& reader = as_.reader;
    as_.write_err(gnu_diagnostic_line(reader.line_file(), reader.line_number_in_file(),
                                      row.severity, row.message));
  }
}

}  // namespace kora
