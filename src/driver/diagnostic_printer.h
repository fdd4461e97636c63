// The message line of a diagnostic: into the listing (or onto standard output without one),
// and with --diagnostics=gnu also "FILE:LINE: severity: message" on standard error, in the
// style the run chose for it.
#pragma once

#include "driver/diagnostic_codes.h"
#include "tool/diagnostic_line.h"

namespace kora {

class ErrorOutput;
class Listing;
class Pass;
class Scanner;
class SourceReader;
struct Options;

class DiagnosticPrinter {
 public:
  DiagnosticPrinter(Listing& listing, const Pass& pass, const SourceReader& reader,
                    const Scanner& scan, const Options& options, ErrorOutput& errors)
      : listing_(listing),
        pass_(pass),
        reader_(reader),
        scan_(scan),
        options_(options),
        errors_(errors) {}

  // Colours and the quoted source line, as the command line and standard error decide.
  void show_gnu_lines_as(MessageStyle style) { style_ = style; }
  MessageStyle gnu_style() const { return style_; }

  // A warning is not printed while OPTION W is in force. The GNU line goes without ":LINE"
  // when no line is current (between the passes, at the end of a file).
  void print_error_line(DiagnosticCode code);

 private:
  Listing& listing_;
  const Pass& pass_;
  const SourceReader& reader_;
  // Holds the current line, which a GNU line may quote.
  const Scanner& scan_;
  const Options& options_;
  ErrorOutput& errors_;
  MessageStyle style_;
};

}  // namespace kora
