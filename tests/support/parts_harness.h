// The parts of an assembly built on their own, wired as a run wires them, with the pass, the
// location, the listing options and the line numbers in the test's hands: for tests that
// drive one operation at a time instead of a whole run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/data_directives.h"
#include "codegen/location_counter.h"
#include "codegen/symbol_directives.h"
#include "driver/diagnostics.h"
#include "driver/file_state.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "output/object_writer.h"
#include "platform/memory_platform.h"
#include "source/line_numbers.h"
#include "source/pass_one_notes.h"
#include "source/scanner.h"
#include "symbols/expression.h"
#include "symbols/name_scanner.h"
#include "symbols/symbol_table.h"

namespace kora::testing {

class ScanningParts {
 public:
  // Makes text the current line with its first character under scan.
  void load_line(const std::string& text) {
    line_ = text + std::string(kLinePadding, '\0');
    scanner.source_line = std::string_view(line_.data(), text.size());
    scanner.scan_ptr = 0;
    scanner.next_char();
  }

  // Pass 1 or pass 2, with the listing options as they stand, and a statement that started
  // at line_start and has got to location in the relocatable (or absolute) section; no code
  // is recorded for it yet.
  void start_statement(bool pass_two, std::uint16_t line_start, std::uint16_t location_reached,
                       bool absolute = false) {
    const ListOptions list = pass.list();
    if (pass_two) {
      pass.begin_pass_two(list);
    } else {
      pass.begin_pass_one(list);
    }
    location.start_pass();
    if (absolute) location.enter_absolute_section();
    location.move_to(line_start);
    location.start_statement();
    location.move_to(location_reached);
    diag.start_line();
  }

  // The codes recorded for the current line, in the order reported.
  std::vector<int> recorded_codes() const {
    std::vector<int> codes;
    for (const LineDiagnostic& reported : diag.line_errors()) codes.push_back(reported.code);
    return codes;
  }

  Pass pass;
  LocationCounter location;
  LineNumbers lines;
  Scanner scanner;
  Diagnostics diag{pass, scanner};
  SymbolTable symbols{diag};
  NameScanner names{scanner, symbols, diag, pass, location, lines};

 private:
  std::string line_;
};

// The scanning parts with the evaluator, the emitter with its object writer and listing, and
// the directives that emit data and define symbols; listed lines go to out.
class CodeParts : public ScanningParts {
 public:
  Options options;
  FileState file;
  std::string out;
  StringOutputStream out_stream{out};
  PassOneNotes notes;
  ExpressionEvaluator expr{scanner, names, notes, diag, pass};
  ObjectWriter object{diag, file};
  Listing listing{pass, options, location, scanner, lines, file, out_stream};
  Emitter emitter{pass, location, object, listing, symbols, notes, file};
  DataDirectives data{scanner, expr, location, emitter, listing, notes, pass, diag};
  SymbolDirectives symbol_directives{scanner, expr, names, data, listing, pass, file, diag};
};

}  // namespace kora::testing
