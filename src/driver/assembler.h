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
#include "driver/diagnostics.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "driver/platform.h"
#include "output/cross_reference.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "output/object_writer.h"
#include "source/reader.h"
#include "source/scanner.h"
#include "source/statement.h"
#include "symbols/attributes.h"
#include "symbols/expression.h"
#include "symbols/symbol_table.h"

namespace kora {

// Thrown to end the run abnormally; the run catches it, says so and returns status 1.
struct FatalError : std::runtime_error {
  FatalError() : std::runtime_error("abnormal termination") {}
};

// What one source file is known by.
struct FileState {
  std::string base_name;
  std::string date_time_text;  // 24 characters and a line feed
  std::string program_id;      // 8 characters
  bool idt_seen = false;
};

class Assembler {
 public:
  static constexpr const char* kVersion = "PC 4.0";

  explicit Assembler(Platform& platform);

  // Options, banner, every source file in turn; the exit status.
  int run(const std::vector<std::string>& args);

  [[noreturn]] void raise_fatal();
  // "KORA: Fatal error, <what>: <path>", then the abnormal end.
  [[noreturn]] void fatal_file_error(std::string_view what, const std::string& path);
  // Writes to standard error, after what standard output holds, so the two stay in order.
  void write_err(std::string_view text);

  Platform& platform;
  Options options;
  Pass pass;
  ListOptions list;
  LocationCounter location;
  FileState file;

  Diagnostics diag;
  Scanner scan;
  SourceReader reader;
  StatementParser stmt;
  SymbolTable symbols;
  ExpressionEvaluator expr;
  Encoder encoder;
  LocationDirectives locations;
  DataDirectives data;
  SymbolDirectives symbol_directives;
  Emitter emitter;
  ObjectWriter object;
  Listing listing;
  CrossReference xref;

 private:
  void assemble_file(const std::string& argument);
  void reset_file_state();
  bool split_base_name(const std::string& argument);
  std::unique_ptr<OutputStream> open_output_file(const std::string& extension);
  // What every pass starts from: the location counter, the listing options of the command
  // line, the emitter and the reader.
  void start_pass();
  void run_pass_one();
  void run_pass_two();
  void finish_file();
  // BASE.d for make, with --deps.
  void write_dependency_file();
  void flush_for_abort();
};

// Runs one whole assembly on the given platform; the exit status.
int run_assembler(Platform& platform, const std::vector<std::string>& args);

}  // namespace kora
