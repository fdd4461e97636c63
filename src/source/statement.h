// One pass over the source: each line split into label, operation and operands, the
// statement dispatched to the encoder or a directive, listed, its label defined (pass 1)
// or checked (pass 2), and its diagnostics printed.
#pragma once

#include <cstdint>
#include <optional>

#include "isa/mnemonics.h"
#include "symbols/attributes.h"

namespace kora {

class Assembler;
struct Directive;
struct SymbolNode;

// What the operation field of a statement holds: nothing (a comment, a label alone), an
// instruction, a directive, or a name that is neither.
enum class StatementKind : std::uint8_t { NoOperation, Instruction, Directive, Invalid };

class StatementParser {
 public:
  explicit StatementParser(Assembler& as) : as_(as) {}

  void assemble_pass();
  void process_statement();
  // The value a label on the line takes, when it is not the line's start.
  std::optional<LabelValue> finish_no_operation();

  // The directive of the line; null for an instruction and a line without one.
  const Directive* directive = nullptr;
  bool line_has_label = false;
  SymbolNode* label_symbol = nullptr;
  StatementKind statement_kind = StatementKind::NoOperation;
  // The statement's instruction, when it is one.
  Instruction instruction;

 private:
  void scan_label();
  void scan_operation();
  void skip_spaces();
  void apply_label_rule(const std::optional<LabelValue>& label_value);
  // For a line with diagnostics; kept out of line, so that the lines without any save no
  // registers for it.
  [[gnu::noinline]] void print_line_diagnostics();

  Assembler& as_;
};

}  // namespace kora
