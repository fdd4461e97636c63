#include "codegen/encoder.h"

#include "driver/assembler.h"
#include "isa/instruction_forms.h"

namespace kora {
namespace {

bool has(std::uint16_t mode, std::uint16_t bit) { return (mode & bit) != 0; }

}  // namespace

void Encoder::emit(std::uint16_t byte) { as_.emitter.emit_byte(byte); }

void Encoder::encode_instruction(Instruction instruction) {
  instruction_ = instruction;
  operand_mode = 0;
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
  if (as_.scan.current_char == IMMEDIATE_MARK) {
    operand_mode |= MODE_IMMEDIATE;
    as_.scan.next_char();
  }
}

void Encoder::mark_register_form() {
  if (has(operand_mode, MODE_IMMEDIATE)) return;
  if (as_.scan.current_char == DIRECT_MARK) as_.scan.next_char();
  operand_mode |= MODE_REGISTER_FORM;
}

void Encoder::fail_operand(DiagnosticCode code) {
  as_.diag.report_error(code);
  operand_mode |= MODE_FAILED;
  as_.expr.expr_value = 0;
}

void Encoder::classify_operand() {
  ExpressionEvaluator& expr = as_.expr;
  expr.evaluate_operand();
  const std::uint16_t v = expr.expr_value;
  if (has(operand_mode, MODE_IMMEDIATE)) {
    if ((expr.expr_attr & ATTR_ABSOLUTE) == 0) {
      as_.diag.report_error(ERR_INVALID_EXPRESSION);
    } else if (v > 255) {
      as_.diag.report_error(ERR_VALUE_TRUNCATED);
      expr.expr_value &= 0xFF;
    }
    return;
  }
  if ((expr.expr_attr & ATTR_ABSOLUTE) == 0) return fail_operand(ERR_INVALID_REGISTER);
  if (v >= PERIPHERAL_BASE && v <= PERIPHERAL_BASE + 255) {
    // A peripheral number may be a forward reference.
    operand_mode |= MODE_PERIPHERAL;
    if (has(operand_mode, MODE_REGISTER_FORM)) fail_operand(ERR_INVALID_OPERANDS);
    return;
  }
  if ((expr.expr_attr & ATTR_FORWARD) != 0 || v > 255) return fail_operand(ERR_INVALID_REGISTER);
  operand_mode |= register_modes(static_cast<std::uint8_t>(v));
}

void Encoder::scan_index_suffix() {
  if (as_.scan.current_char != INDEX_SUFFIX[0]) {
    indexed_by_b = false;
    return;
  }
  indexed_by_b = true;
  ExpressionEvaluator& expr = as_.expr;
  expr.evaluate_operand();
  if ((expr.expr_attr & ATTR_ABSOLUTE) == 0 || (expr.expr_attr & ATTR_FORWARD) != 0 ||
      expr.expr_value != 1) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
  }
}

void Encoder::expect_comma() {
  Scanner& scan = as_.scan;
  if (scan.current_char == ',') {
    scan.next_char();
    return;
  }
  if (scan.current_char == 0) {
    as_.diag.report_error(ERR_MISSING_OPERAND);
    return;
  }
  do {
    scan.next_char();
  } while (scan.current_char != ',' && scan.current_char != ' ' && scan.current_char != 0);
  if (scan.current_char == ',') {
    scan.next_char();
    as_.diag.report_error(ERR_SYNTAX);
  } else {
    as_.diag.report_error(ERR_MISSING_OPERAND);
  }
}

void Encoder::emit_displacement() {
  ExpressionEvaluator& expr = as_.expr;
  const LocationCounter& location = as_.location;
  expr.evaluate_operand();
  if (as_.pass.two()) {
    const std::uint16_t target_attr = expr.expr_attr;
    // Counted from the address behind the displacement byte, modulo 65536.
    expr.expr_value = static_cast<std::uint16_t>(expr.expr_value - (location.value() + 1));
    const auto distance = static_cast<std::int16_t>(expr.expr_value);
    if (distance < -128 || distance > 127) as_.diag.report_error(ERR_DISPLACEMENT_TOO_BIG);
    if ((target_attr & ATTR_ABSOLUTE) != (location.section_attr() & ATTR_ABSOLUTE) ||
        (target_attr & ATTR_EXTERNAL) != 0) {
      as_.diag.report_error(ERR_INVALID_EXPRESSION);
    }
  }
  emit(expr.expr_value);
}

EncodedOperand Encoder::classified() const {
  return {operand_mode, as_.expr.expr_value, as_.expr.expr_attr};
}

void Encoder::emit_instruction(const EncodedOperand& first, const EncodedOperand& second) {
  const std::uint8_t code = instruction_.code;
  const FormCache::Choice choice = forms_.select(instruction_, first.modes, second.modes);
  const InstructionForm* form = choice.form;
  auto emit_operand = [this](OperandKind kind, const EncodedOperand& operand) {
    if (kind == OPERAND_TARGET) {
      emit_displacement();
    } else if (operand_bytes(kind) == 2) {
      as_.emitter.emit_word(operand.value, operand.attr, as_.expr.ref_index);
    } else if (operand_bytes(kind) == 1) {
      emit(operand.value);
    }
  };
  if (form == nullptr) {
    // A peripheral-register combination that no form takes (Format::Peripheral): the code
    // byte and the low 8 bits of the destination.
    as_.diag.report_error(ERR_INVALID_OPERANDS);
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
  operand_mode = 0;
  expect_comma();
  if (register_form) mark_register_form();
  classify_operand();
  emit_instruction(source, classified());
}

void Encoder::encode_no_operand() {
  emit_instruction({});
  as_.scan.current_char = 0;
}

bool Encoder::is_stack_status_operand() const {
  const Scanner& scan = as_.scan;
  if (scan.current_char != STATUS_NAME[0]) return false;
  const std::uint8_t second = scan.peek(0);
  const std::uint8_t behind = scan.peek(1);
  return scanned_char[second] == STATUS_NAME[1] && (behind == ' ' || behind == '\t' || behind == 0);
}

void Encoder::encode_single_register() {
  const std::uint8_t code = instruction_.code;
  if ((code == CODE_PUSH || code == CODE_POP) && is_stack_status_operand()) {
    as_.scan.current_char = 0;
    emit_instruction({MODE_STATUS});
    return;
  }
  mark_register_form();
  classify_operand();
  emit_instruction(classified());
}

void Encoder::encode_jump() { emit_instruction({MODE_TARGET}); }

void Encoder::encode_extended() {
  Scanner& scan = as_.scan;
  EncodedOperand operand;
  if (scan.current_char == INDIRECT_MARK) {
    scan.next_char();
    mark_register_form();
    classify_operand();
    // The class bits are not looked at: *A is *R0.
    operand = {MODE_INDIRECT, as_.expr.expr_value};
  } else if (scan.current_char == DIRECT_MARK) {
    scan.next_char();
    as_.expr.evaluate_operand();
    operand = {0, as_.expr.expr_value, as_.expr.expr_attr};
    scan_index_suffix();
    operand.modes = indexed_by_b ? MODE_INDEXED : MODE_DIRECT;
  } else {
    as_.diag.report_error(ERR_INVALID_OPERANDS);
    scan.current_char = 0;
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
  ExpressionEvaluator& expr = as_.expr;
  scan_immediate_prefix();
  mark_register_form();
  EncodedOperand source;
  if (has(operand_mode, MODE_IMMEDIATE)) {
    // The full 16-bit value, relocatable or external as it comes.
    expr.evaluate_operand();
    source = {0, expr.expr_value, expr.expr_attr};
    scan_index_suffix();
    source.modes = indexed_by_b ? MODE_INDEXED_IMMEDIATE_WORD : MODE_IMMEDIATE_WORD;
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
  as_.expr.evaluate_operand();
  EncodedOperand number{MODE_TRAP_NUMBER, as_.expr.expr_value};
  if (number.value > TRAP_NUMBER_LIMIT) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    number.value = 0;
  }
  emit_instruction(number);
}

}  // namespace kora
