#include "driver/diagnostic_printer.h"

#include "driver/error_output.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "output/listing.h"
#include "source/reader.h"
#include "source/scanner.h"

namespace kora {

void DiagnosticPrinter::print_error_line(DiagnosticCode code) {
  const Diagnostic& row = diagnostic(code);
  const bool warning = row.severity == Severity::Warning;
  if (warning && pass_.list().list_opt_no_warnings) return;
  listing_.list_count_line();
  listing_.list_text(" *********  ", false);
  if (warning) listing_.list_text("WARNING - ", false);
  listing_.list_text(row.message, true);
  if (options_.opt_gnu_diagnostics) {
    const Location where{reader_.line_file(), reader_.line_number_in_file()};
    errors_.write(diagnostic_line(where, row.severity, row.message, style_) +
                  quoted_source(where, scan_.source_line, style_));
  }
}

}  // namespace kora
