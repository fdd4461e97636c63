// One pass over the source: each line split into label, operation and operands, the
// statement dispatched to the encoder or a directive, listed, its label defined (pass 1)
// or checked (pass 2), and its diagnostics printed.
#pragma once

#include <cstdint>
#include <optional>

#include "driver/diagnostics.h"
#include "isa/mnemonics.h"
#include "source/statement_kind.h"
#include "symbols/attributes.h"
#include "symbols/symbol_table.h"

namespace kora {

class DiagnosticPrinter;
class Emitter;
class Encoder;
class Listing;
class LocationCounter;
class NameScanner;
class Pass;
class PassOneNotes;
class Scanner;
class SourceReader;
class SymbolTable;
struct DirectiveParts;
struct Directive;
struct NotedFields;
struct ScannedName;
struct SymbolNode;

class StatementParser {
 public:
  // The symbol table learns of the names defined more than once and where they were first.
  // Pass 1 notes each statement's fields; pass 2 takes them from the notes.
  StatementParser(SourceReader& reader, Scanner& scan, NameScanner& names, SymbolTable& symbols,
                  PassOneNotes& notes, Encoder& encoder, Emitter& emitter,
                  const DirectiveParts& directives, Listing& listing, LocationCounter& location,
                  const Pass& pass, Diagnostics& diag, DiagnosticPrinter& printer)
      : reader_(reader),
        scan_(scan),
        names_(names),
        symbols_(symbols),
        notes_(notes),
        encoder_(encoder),
        emitter_(emitter),
        directives_(directives),
        listing_(listing),
        location_(location),
        pass_(pass),
        diag_(diag),
        printer_(printer) {}

  void assemble_pass();
  void process_statement();
  // The value a label on the line takes, when it is not the line's start.
  std::optional<LabelValue> finish_no_operation();

 private:
  // The label, the operation and the blanks behind it, from the text or from the notes.
  void scan_fields();
  void take_noted_fields(const NotedFields& noted);
  // Pass 1: the fields just scanned, for pass 2.
  void note_fields();
  void scan_label();
  // The rules a label of the line meets, however it was read.
  void take_label(const ScannedName& label);
  void scan_operation();
  // Pass 2: emits the bytes pass 1 noted of the statement; false when it noted none.
  bool emit_noted_bytes();
  void skip_spaces();
  void apply_label_rule(const std::optional<LabelValue>& label_value);
  // The first definition of the label's name that pass 2 meets, for a name defined again.
  void remember_definition();
  // For a line with diagnostics; kept out of line, so that the lines without any save no
  // registers for it.
  [[gnu::noinline]] void print_line_diagnostics();

  SourceReader& reader_;
  Scanner& scan_;
  NameScanner& names_;
  SymbolTable& symbols_;
  PassOneNotes& notes_;
  Encoder& encoder_;
  Emitter& emitter_;
  const DirectiveParts& directives_;
  Listing& listing_;
  LocationCounter& location_;
  const Pass& pass_;
  Diagnostics& diag_;
  DiagnosticPrinter& printer_;

  // The directive of the line; null for an instruction and a line without one.
  const Directive* directive_ = nullptr;
  bool line_has_label_ = false;
  SymbolNode* label_symbol_ = nullptr;
  SymbolTable::Number label_number_ = SymbolTable::kNoNumber;
  // Where the label and the operation field stand, for the diagnostics that name them.
  Culprit label_;
  Culprit operation_;
  StatementKind statement_kind_ = StatementKind::NoOperation;
  // The statement's instruction, when it is one.
  Instruction instruction_;
};

}  // namespace kora
