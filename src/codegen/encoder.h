// The instruction encoder: the eight instruction formats and their operand forms. Each
// format encoder reads and classifies its operands; the bytes follow from the first form
// of instruction_forms (isa/instruction_forms.h) that accepts the operands' modes.
#pragma once

#include <cstdint>

#include "codegen/form_cache.h"
#include "driver/diagnostic_codes.h"
#include "isa/mnemonics.h"
#include "symbols/expression.h"

namespace kora {

class Diagnostics;
class Emitter;
class LocationCounter;
class Pass;
class PassOneNotes;
class Scanner;

// An operand as the encoder read it: the mode bits that select the instruction's form, and
// the value (with its attributes and REF number, for a word) that the operand's bytes come
// from.
struct EncodedOperand {
  std::uint16_t modes = 0;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
  std::uint16_t ref = 0;
};

class Encoder {
 public:
  // Pass 1's notes learn which instructions depend on the location.
  Encoder(Scanner& scan, ExpressionEvaluator& expr, Emitter& emitter, PassOneNotes& notes,
          const LocationCounter& location, const Pass& pass, Diagnostics& diag)
      : scan_(scan),
        expr_(expr),
        emitter_(emitter),
        notes_(notes),
        location_(location),
        pass_(pass),
        diag_(diag) {}

  void encode_instruction(Instruction instruction);

 private:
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

  void fail_operand(DiagnosticCode code);
  bool is_stack_status_operand() const;
  // The operand just classified: operand_mode with its expression.
  EncodedOperand classified() const;
  // Emits the instruction in the form its operands select,
  // then the jump target of the mnemonics that take one.
  void emit_instruction(const EncodedOperand& first, const EncodedOperand& second = {});
  // Reads the destination behind the comma (with an optional @ where only a register may
  // stand) and emits the instruction.
  void encode_destination(const EncodedOperand& source, bool register_form);
  void emit(std::uint16_t byte);

  Scanner& scan_;
  ExpressionEvaluator& expr_;
  Emitter& emitter_;
  PassOneNotes& notes_;
  const LocationCounter& location_;
  const Pass& pass_;
  Diagnostics& diag_;

  std::uint16_t operand_mode_ = 0;
  // The expression of the operand being classified, zero once it failed, cut to 8 bits
  // as an immediate byte.
  ExpressionValue operand_;
  bool indexed_by_b_ = false;
  Instruction instruction_;
  FormCache forms_;
};

}  // namespace kora
