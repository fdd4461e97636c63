// One assembly run: the options, every subsystem with the state it owns, and the
// per-file sequence of opening, pass 1, pass 2 and finishing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/data_directives.h"
#include "codegen/encoder.h"
#include "codegen/location_counter.h"
#include "codegen/location_directives.h"
#include "codegen/symbol_directives.h"
#include "driver/diagnostic_printer.h"
#include "driver/diagnostics.h"
#include "driver/error_output.h"
#include "driver/fatal_error.h"
#include "driver/file_state.h"
#include "driver/options.h"
#include "driver/output_files.h"
#include "driver/pass.h"
#include "output/cross_reference.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "output/object_writer.h"
#include "platform/platform.h"
#include "source/directives.h"
#include "source/pass_one_notes.h"
#include "source/reader.h"
#include "source/scanner.h"
#include "source/statement.h"
#include "symbols/attributes.h"
#include "symbols/expression.h"
#include "symbols/name_scanner.h"
#include "symbols/symbol_table.h"

namespace kora {

class Assembler {
 public:
  explicit Assembler(Platform& platform);

  // Options, banner, every source file in turn; the exit status.
  int run(const std::vector<std::string>& args);

  // The symbols of the last file assembled; they stay until the next file starts.
  const SymbolTable& symbol_table() const { return symbols_; }

 private:
  void assemble_file(const std::string& argument);
  void reset_file_state();
  bool split_base_name(const std::string& argument);
  // The listing options every pass begins with.
  ListOptions list_options() const;
  // What every pass starts from: the location counter, the emitter and the reader.
  void start_pass();
  void run_pass_one();
  void run_pass_two();
  void finish_file();
  // The source recorded an error, or a warning under --werror: it fails the run.
  bool source_failed() const;
  // BASE.d for make, with --deps.
  void write_dependency_file();
  // The outputs of the source that failed stay as they were, and the run says that it ends
  // abnormally.
  int end_abnormally();

  // Each part is declared after the parts it is handed. The location counter, the current
  // line (the scanner) and the line numbers (the reader) each have one owner here.
  Platform& platform_;
  Options options_;
  Pass pass_;
  LocationCounter location_;
  FileState file_;
  ErrorOutput errors_;
  Scanner scan_;
  Diagnostics diag_;
  SymbolTable symbols_;
  PassOneNotes notes_;
  OutputFiles outputs_;
  SourceReader reader_;
  NameScanner names_;
  ExpressionEvaluator expr_;
  Listing listing_;
  DiagnosticPrinter printer_;
  ObjectWriter object_;
  Emitter emitter_;
  CrossReference xref_;
  Encoder encoder_;
  LocationDirectives locations_;
  DataDirectives data_;
  SymbolDirectives symbol_directives_;
  DirectiveParts directive_parts_;
  StatementParser stmt_;
};

// Runs one whole assembly on the given platform; the exit status.
int run_assembler(Platform& platform, const std::vector<std::string>& args);

}  // namespace kora
