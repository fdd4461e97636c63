// The message line of a diagnostic: into the listing (or onto standard output without one),
// and with --diagnostics=gnu also "FILE:LINE: severity: message" on standard error.
#pragma once

#include "driver/diagnostic_codes.h"

namespace kora {

class ErrorOutput;
class Listing;
class Pass;
class SourceReader;
struct Options;

class DiagnosticPrinter {
 public:
  DiagnosticPrinter(Listing& listing, const Pass& pass, const SourceReader& reader,
                    const Options& options, ErrorOutput& errors)
      : listing_(listing), pass_(pass), reader_(reader), options_(options), errors_(errors) {}

  // A warning is not printed while OPTION W is in force. The GNU line goes without ":LINE"
  // when no line is current (between the passes, at the end of a file).
  void print_error_line(DiagnosticCode code);

 private:
  Listing& listing_;
  const Pass& pass_;
  const SourceReader& reader_;
  const Options& options_;
  ErrorOutput& errors_;
};

}  // namespace kora
