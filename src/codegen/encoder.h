// The instruction encoder: the eight instruction formats and their operand forms. Each
// format encoder reads and classifies its operands; the bytes follow from the first form
// of instruction_forms (codegen/instruction_forms.h) that accepts the operands' modes.
#pragma once

#include <cstdint>

#include "codegen/form_cache.h"
#include "codegen/operand_modes.h"
#include "driver/diagnostic_codes.h"

namespace kora {

class Assembler;

class Encoder {
 public:
  explicit Encoder(Assembler& as) : as_(as) {}

  void encode_instruction();

  void encode_no_operand();
  void encode_single_register();
  void encode_jump();
  void encode_extended();
  void encode_two_operand();
  void encode_movd();
  void encode_peripheral();
  void encode_trap();

  void scan_immediate_prefix();
  void mark_register_form();
  void classify_operand();
  void scan_index_suffix();
  void expect_comma();
  void emit_displacement();

  std::uint16_t operand_mode = 0;
  bool indexed_by_b = false;

 private:
  void fail_operand(DiagnosticCode code);
  bool is_stack_status_operand() const;
  // The operand just classified: operand_mode with the evaluator's value and attributes.
  EncodedOperand classified() const;
  // Emits the instruction of the statement's mnemonic in the form its operands select,
  // then the jump target of the mnemonics that take one.
  void emit_instruction(const EncodedOperand& first, const EncodedOperand& second = {});
  // Reads the destination behind the comma (with an optional @ where only a register may
  // stand) and emits the instruction.
  void encode_destination(const EncodedOperand& source, bool register_form);
  void emit(std::uint16_t byte);

  Assembler& as_;
  FormCache forms_;
};

}  // namespace kora
