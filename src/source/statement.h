// One pass over the source: each line split into label, operation and operands, the
// statement dispatched to the encoder or a directive, listed, its label defined (pass 1)
// or checked (pass 2), and its diagnostics printed.
#pragma once

#include <cstdint>
#include <optional>

#include "symbols/attributes.h"

namespace kora {

class Assembler;
struct SymbolNode;

inline constexpr std::uint16_t LIST_KIND_INSTRUCTION = 255;
inline constexpr std::uint16_t LIST_KIND_VALUE = 12;    // EQU, and a label-only line
inline constexpr std::uint16_t LIST_KIND_NOTHING = 16;  // no operation, or an unknown one

class StatementParser {
 public:
  explicit StatementParser(Assembler& as) : as_(as) {}

  void assemble_pass();
  void process_statement();
  // Both return the value a label on the line takes, when it is not the line's start.
  std::optional<LabelValue> finish_no_operation();
  std::optional<LabelValue> process_directive();

  std::uint16_t list_kind = LIST_KIND_INSTRUCTION;
  bool line_has_label = false;
  std::uint16_t line_start_location = 0;
  SymbolNode* label_symbol = nullptr;
  std::uint16_t statement_format = 0;
  std::uint16_t opcode = 0;

 private:
  void start_pass();
  void scan_label();
  void scan_operation();
  void skip_spaces();
  void apply_label_rule(const std::optional<LabelValue>& label_value);
  void print_line_diagnostics();

  Assembler& as_;
};

}  // namespace kora
