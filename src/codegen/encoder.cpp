#include "codegen/encoder.h"

#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "isa/instruction_forms.h"
#include "output/emitter.h"
#include "source/pass_one_notes.h"
#include "source/scanner.h"
#include "symbols/attributes.h"
#include "symbols/expression.h"

namespace kora {
namespace {

bool has(std::uint16_t mode, std::uint16_t bit) { return (mode & bit) != 0; }

}  // namespace

void Encoder::emit(std::uint16_t byte) { emitter_.emit_byte(byte); }

void Encoder::encode_instruction(Instruction instruction) {
  instruction_ = instruction;
  operand_mode_ = 0;
  switch (instruction.format) {
    case Format::NoOperand: encode_no_operand(); break;
    case Format::SingleRegister: encode_single_register(); break;
    case Format::Jump: encode_jump(); break;
    case Format::Extended: encode_extended(); break;
    case Format::TwoOperand: encode_two_operand(); break;
    case Format::Movd: encode_movd(); break;
    case Format::Peripheral: encode_peripheral(); break;
    case Format::Trap: encode_trap(); break;
  }
}

void Encoder::scan_immediate_prefix() {
  if (scan_.current_char == IMMEDIATE_MARK) {
    operand_mode_ |= MODE_IMMEDIATE;
    scan_.next_char();
  }
}

void Encoder::mark_register_form() {
  if (has(operand_mode_, MODE_IMMEDIATE)) return;
  if (scan_.current_char == DIRECT_MARK) scan_.next_char();
  operand_mode_ |= MODE_REGISTER_FORM;
}

void Encoder::fail_operand(DiagnosticCode code) {
  diag_.report_error(code, expr_.operand());
  operand_mode_ |= MODE_FAILED;
  operand_.value = 0;
}

void Encoder::classify_operand() {
  operand_ = expr_.evaluate_operand();
  const std::uint16_t v = operand_.value;
  if (has(operand_mode_, MODE_IMMEDIATE)) {
    if ((operand_.attr & ATTR_ABSOLUTE) == 0) {
      diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    } else if (v > 255) {
      operand_.value &= 0xFF;
      diag_.report_error({ERR_VALUE_TRUNCATED, expr_.operand(), v, operand_.value});
    }
    return;
  }
  if ((operand_.attr & ATTR_ABSOLUTE) == 0) return fail_operand(ERR_INVALID_REGISTER);
  if (v >= PERIPHERAL_BASE && v <= PERIPHERAL_BASE + 255) {
    // A peripheral number may be a forward reference.
    operand_mode_ |= MODE_PERIPHERAL;
    if (has(operand_mode_, MODE_REGISTER_FORM)) fail_operand(ERR_INVALID_OPERANDS);
    return;
  }
  if ((operand_.attr & ATTR_FORWARD) != 0 || v > 255) return fail_operand(ERR_INVALID_REGISTER);
  operand_mode_ |= register_modes(static_cast<std::uint8_t>(v));
}

void Encoder::scan_index_suffix() {
  if (scan_.current_char != INDEX_SUFFIX[0]) {
    indexed_by_b_ = false;
    return;
  }
  indexed_by_b_ = true;
  const ExpressionValue index = expr_.evaluate_operand();
  if ((index.attr & ATTR_ABSOLUTE) == 0 || (index.attr & ATTR_FORWARD) != 0 || index.value != 1) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
  }
}

void Encoder::expect_comma() {
  if (scan_.current_char == ',') {
    scan_.next_char();
    return;
  }
  if (scan_.current_char == 0) {
    diag_.report_error(ERR_MISSING_OPERAND);
    return;
  }
  const std::uint32_t junk = scan_.column();
  do {
    scan_.next_char();
  } while (scan_.current_char != ',' && scan_.current_char != ' ' && scan_.current_char != 0);
  const Culprit skipped = diag_.since(junk);
  if (scan_.current_char == ',') {
    scan_.next_char();
    diag_.report_error(ERR_SYNTAX, skipped);
  } else {
    diag_.report_error(ERR_MISSING_OPERAND);
  }
}

void Encoder::emit_displacement() {
  if (pass_.one()) notes_.note_varying();
  const ExpressionValue target = expr_.evaluate_operand();
  std::uint16_t displacement = target.value;
  if (pass_.two()) {
    // Counted from the address behind the displacement byte, modulo 65536.
    displacement = static_cast<std::uint16_t>(target.value - (location_.value() + 1));
    const auto distance = static_cast<std::int16_t>(displacement);
    if (distance < -128 || distance > 127) {
      diag_.report_error({ERR_DISPLACEMENT_TOO_BIG, expr_.operand(), distance});
    }
    if ((target.attr & ATTR_ABSOLUTE) != (location_.section_attr() & ATTR_ABSOLUTE) ||
        (target.attr & ATTR_EXTERNAL) != 0) {
      diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    }
  }
  emit(displacement);
}

EncodedOperand Encoder::classified() const {
  return {operand_mode_, operand_.value, operand_.attr, operand_.ref};
}

void Encoder::emit_instruction(const EncodedOperand& first, const EncodedOperand& second) {
  const std::uint8_t code = instruction_.code;
  const FormCache::Choice choice = forms_.select(instruction_, first.modes, second.modes);
  const InstructionForm* form = choice.form;
  auto emit_operand = [this](OperandKind kind, const EncodedOperand& operand) {
    if (kind == OPERAND_TARGET) {
      emit_displacement();
    } else if (operand_bytes(kind) == 2) {
      emitter_.emit_word(operand.value, operand.attr, operand.ref);
    } else if (operand_bytes(kind) == 1) {
      emit(operand.value);
    }
  };
  if (form == nullptr) {
    // A peripheral-register combination that no form takes (Format::Peripheral): the code
    // byte and the low 8 bits of the destination.
    diag_.report_error(ERR_INVALID_OPERANDS);
    emit(code);
    emit(second.value);
  } else {
    // For TRAP the first operand's value is the trap number; other rules ignore it.
    emit(form_opcode(*form, code, static_cast<std::uint8_t>(first.value)));
    emit_operand(form->first, first);
    emit_operand(form->second, second);
  }
  if (choice.takes_jump_target) {
    expect_comma();
    emit_displacement();
  }
}

void Encoder::encode_destination(const EncodedOperand& source, bool register_form) {
  operand_mode_ = 0;
  expect_comma();
  if (register_form) mark_register_form();
  classify_operand();
  emit_instruction(source, classified());
}

void Encoder::encode_no_operand() {
  emit_instruction({});
  scan_.current_char = 0;
}

bool Encoder::is_stack_status_operand() const {
  if (scan_.current_char != STATUS_NAME[0]) return false;
  const std::uint8_t second = scan_.peek(0);
  const std::uint8_t behind = scan_.peek(1);
  return scanned_char[second] == STATUS_NAME[1] && (behind == ' ' || behind == '\t' || behind == 0);
}

void Encoder::encode_single_register() {
  const std::uint8_t code = instruction_.code;
  if ((code == CODE_PUSH || code == CODE_POP) && is_stack_status_operand()) {
    scan_.current_char = 0;
    emit_instruction({MODE_STATUS});
    return;
  }
  mark_register_form();
  classify_operand();
  emit_instruction(classified());
}

void Encoder::encode_jump() { emit_instruction({MODE_TARGET}); }

void Encoder::encode_extended() {
  EncodedOperand operand;
  if (scan_.current_char == INDIRECT_MARK) {
    scan_.next_char();
    mark_register_form();
    classify_operand();
    // The class bits are not looked at: *A is *R0.
    operand = {MODE_INDIRECT, operand_.value};
  } else if (scan_.current_char == DIRECT_MARK) {
    scan_.next_char();
    const ExpressionValue address = expr_.evaluate_operand();
    operand = {0, address.value, address.attr, address.ref};
    scan_index_suffix();
    operand.modes = indexed_by_b_ ? MODE_INDEXED : MODE_DIRECT;
  } else {
    diag_.report_error(ERR_INVALID_OPERANDS);
    scan_.current_char = 0;
    operand = {MODE_INDIRECT, 0};
  }
  emit_instruction(operand);
}

void Encoder::encode_two_operand() {
  scan_immediate_prefix();
  mark_register_form();
  classify_operand();
  encode_destination(classified(), true);
}

void Encoder::encode_movd() {
  scan_immediate_prefix();
  mark_register_form();
  EncodedOperand source;
  if (has(operand_mode_, MODE_IMMEDIATE)) {
    // The full 16-bit value, relocatable or external as it comes.
    const ExpressionValue word = expr_.evaluate_operand();
    source = {0, word.value, word.attr, word.ref};
    scan_index_suffix();
    source.modes = indexed_by_b_ ? MODE_INDEXED_IMMEDIATE_WORD : MODE_IMMEDIATE_WORD;
  } else {
    classify_operand();
    source = classified();
  }
  encode_destination(source, false);
}

void Encoder::encode_peripheral() {
  scan_immediate_prefix();
  // Only MOVP takes a peripheral source; only the others take @ before the source.
  if (instruction_.code != CODE_MOVP) mark_register_form();
  classify_operand();
  encode_destination(classified(), false);
}

void Encoder::encode_trap() {
  EncodedOperand number{MODE_TRAP_NUMBER, expr_.evaluate_operand().value};
  if (number.value > TRAP_NUMBER_LIMIT) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    number.value = 0;
  }
  emit_instruction(number);
}

}  // namespace kora
