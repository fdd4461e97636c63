// The message line of a diagnostic: into the listing (or onto standard output without one),
// and with --diagnostics=gnu also "FILE:LINE:COLUMN: severity: message" on standard error,
// the message naming its culprit, with a note where a name was first defined.
#pragma once

#include <span>
#include <string>

#include "driver/diagnostics.h"

namespace kora {

class ErrorOutput;
class Listing;
class Pass;
class Scanner;
class SourceReader;
class SymbolTable;
struct Options;

class DiagnosticPrinter {
 public:
  DiagnosticPrinter(Listing& listing, const Pass& pass, const SourceReader& reader,
                    const Scanner& scan, const SymbolTable& symbols, const Options& options,
                    ErrorOutput& errors)
      : listing_(listing),
        pass_(pass),
        reader_(reader),
        scan_(scan),
        symbols_(symbols),
        options_(options),
        errors_(errors) {}

  // A line's diagnostics in the order reported. The listing shows them all; the GNU stream
  // leaves out an error that only repeats an earlier one (repeats_earlier_error).
  void print_line_errors(std::span<const LineDiagnostic> line);
  // A warning is not printed while OPTION W is in force. The GNU line goes without ":LINE"
  // when no line is current (between the passes, at the end of a file).
  void print_error_line(const LineDiagnostic& reported, bool in_gnu_stream = true);

 private:
  // The table's text followed by what the diagnostic found: the name, the distance, the
  // value, the directories looked in.
  std::string gnu_message(const LineDiagnostic& reported) const;
  // The symbol by its significant characters, then the spellings of this line and of the
  // first definition that are longer.
  void append_spellings(std::string& message, const LineDiagnostic& reported) const;
  void print_definition_note(const LineDiagnostic& reported);
  // The culprit's characters as the line writes them.
  std::string_view culprit_text(Culprit at) const;

  Listing& listing_;
  const Pass& pass_;
  const SourceReader& reader_;
  const Scanner& scan_;
  const SymbolTable& symbols_;
  const Options& options_;
  ErrorOutput& errors_;
};

}  // namespace kora
