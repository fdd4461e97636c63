#include "codegen/encoder.h"

#include "driver/assembler.h"

namespace kora {
namespace {

constexpr std::uint16_t OP_DJNZ = 0xBA;
constexpr std::uint16_t OP_PUSH = 0xB8;
constexpr std::uint16_t OP_POP = 0xB9;
constexpr std::uint16_t OP_MOV = 0x12;
constexpr std::uint16_t OP_BTJO = 0x16;
constexpr std::uint16_t OP_BTJZ = 0x17;
constexpr std::uint16_t OP_MOVP = 0x82;
constexpr std::uint16_t OP_BTJOP = 0x86;
constexpr std::uint16_t OP_BTJZP = 0x87;

bool has(std::uint16_t mode, std::uint16_t bit) { return (mode & bit) != 0; }

}  // namespace

void Encoder::emit(std::uint16_t byte) { as_.object.emit_byte(byte); }

void Encoder::encode_instruction() {
  operand_mode = 0;
  switch (as_.stmt.statement_format) {
    case 1: encode_no_operand(); break;
    case 2: encode_single_register(); break;
    case 3: encode_jump(); break;
    case 4: encode_extended(); break;
    case 5: encode_two_operand(); break;
    case 6: encode_movd(); break;
    case 7: encode_peripheral(); break;
    case 8: encode_trap(); break;
    default: break;
  }
}

void Encoder::scan_immediate_prefix() {
  if (as_.scan.current_char == '%') {
    operand_mode |= MODE_IMMEDIATE;
    as_.scan.next_char();
  }
}

void Encoder::mark_register_form() {
  if (has(operand_mode, MODE_IMMEDIATE)) return;
  if (as_.scan.current_char == '@') as_.scan.next_char();
  operand_mode |= MODE_REGISTER_FORM;
}

void Encoder::fail_operand(std::uint16_t code) {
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
  if (v >= 256 && v <= 511) {
    // A peripheral number may be a forward reference.
    operand_mode |= MODE_PERIPHERAL;
    if (has(operand_mode, MODE_REGISTER_FORM)) fail_operand(ERR_INVALID_OPERANDS);
    return;
  }
  if ((expr.expr_attr & ATTR_FORWARD) != 0 || v > 255) return fail_operand(ERR_INVALID_REGISTER);
  operand_mode |= MODE_REGISTER;
  if (v == 0) operand_mode |= MODE_A;
  if (v == 1) operand_mode |= MODE_B;
}

void Encoder::scan_index_suffix() {
  if (as_.scan.current_char != '(') {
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
  const PassState& pass = as_.pass;
  expr.evaluate_operand();
  if (pass.pass_two) {
    const std::uint16_t target_attr = expr.expr_attr;
    // Counted from the address behind the displacement byte, modulo 65536.
    expr.expr_value = static_cast<std::uint16_t>(expr.expr_value - (pass.location_counter + 1));
    const auto distance = static_cast<std::int16_t>(expr.expr_value);
    if (distance < -128 || distance > 127) as_.diag.report_error(ERR_DISPLACEMENT_TOO_BIG);
    if ((target_attr & ATTR_ABSOLUTE) != (pass.section_attr & ATTR_ABSOLUTE) ||
        (target_attr & ATTR_EXTERNAL) != 0) {
      as_.diag.report_error(ERR_INVALID_EXPRESSION);
    }
  }
  emit(expr.expr_value);
}

void Encoder::encode_no_operand() {
  emit(as_.stmt.opcode);
  as_.scan.current_char = 0;
}

bool Encoder::is_stack_status_operand() const {
  const Scanner& scan = as_.scan;
  if (scan.current_char != 'S') return false;
  const std::uint8_t second = scan.peek(0);
  const std::uint8_t behind = scan.peek(1);
  return (second == 'T' || second == 't') && (behind == ' ' || behind == '\t' || behind == 0);
}

void Encoder::encode_single_register() {
  const std::uint16_t opcode = as_.stmt.opcode;
  if ((opcode == OP_PUSH || opcode == OP_POP) && is_stack_status_operand()) {
    emit(opcode == OP_PUSH ? 0x0E : 0x08);
    as_.scan.current_char = 0;
    return;
  }
  mark_register_form();
  classify_operand();
  if (has(operand_mode, MODE_A)) {
    emit(opcode);
  } else if (has(operand_mode, MODE_B)) {
    emit(opcode + 0x10);
  } else {
    emit(opcode + 0x20);
    emit(as_.expr.expr_value);
  }
  if (opcode == OP_DJNZ) {
    expect_comma();
    emit_displacement();
  }
}

void Encoder::encode_jump() {
  emit(as_.stmt.opcode);
  emit_displacement();
}

void Encoder::encode_extended() {
  Scanner& scan = as_.scan;
  const std::uint16_t opcode = as_.stmt.opcode;
  if (scan.current_char == '*') {
    scan.next_char();
    mark_register_form();
    classify_operand();
    emit(opcode + 0x10);
    emit(as_.expr.expr_value);
  } else if (scan.current_char == '@') {
    scan.next_char();
    as_.expr.evaluate_operand();
    const std::uint16_t address = as_.expr.expr_value;
    const std::uint16_t attr = as_.expr.expr_attr;
    scan_index_suffix();
    emit(indexed_by_b ? opcode + 0x20 : opcode);
    as_.object.emit_word(address, attr);
  } else {
    as_.diag.report_error(ERR_INVALID_OPERANDS);
    emit(opcode + 0x10);
    emit(0x00);
    scan.current_char = 0;
  }
}

void Encoder::encode_two_operand() {
  const std::uint16_t opcode = as_.stmt.opcode;
  scan_immediate_prefix();
  mark_register_form();
  classify_operand();
  const std::uint16_t source = as_.expr.expr_value;
  const std::uint16_t source_mode = operand_mode;
  operand_mode = 0;
  expect_comma();
  mark_register_form();
  classify_operand();
  const std::uint16_t destination = as_.expr.expr_value;
  const bool mov = opcode == OP_MOV;
  const bool immediate = has(source_mode, MODE_IMMEDIATE);
  if (has(operand_mode, MODE_A)) {
    if (immediate) {
      emit(opcode + 0x10);
      emit(source);
    } else if (has(source_mode, MODE_B)) {
      emit(opcode + 0x50);
    } else {
      emit(opcode);
      emit(source);
    }
  } else if (has(operand_mode, MODE_B)) {
    if (immediate) {
      emit(opcode + 0x40);
      emit(source);
    } else if (has(source_mode, MODE_A) && mov) {
      emit(0xC0);
    } else {
      emit(opcode + 0x20);
      emit(source);
    }
  } else if (immediate) {
    emit(opcode + 0x60);
    emit(source);
    emit(destination);
  } else if (has(source_mode, MODE_A) && mov) {
    emit(0xD0);
    emit(destination);
  } else if (has(source_mode, MODE_B) && mov) {
    emit(0xD1);
    emit(destination);
  } else {
    emit(opcode + 0x30);
    emit(source);
    emit(destination);
  }
  if (opcode == OP_BTJO || opcode == OP_BTJZ) {
    expect_comma();
    emit_displacement();
  }
}

void Encoder::encode_movd() {
  ExpressionEvaluator& expr = as_.expr;
  scan_immediate_prefix();
  mark_register_form();
  const bool immediate = has(operand_mode, MODE_IMMEDIATE);
  if (immediate) {
    // The full 16-bit value, relocatable or external as it comes.
    expr.evaluate_operand();
  } else {
    classify_operand();
  }
  const std::uint16_t source = expr.expr_value;
  const std::uint16_t source_attr = expr.expr_attr;
  if (immediate) scan_index_suffix();
  operand_mode = 0;
  expect_comma();
  classify_operand();
  if (immediate) {
    emit(indexed_by_b ? 0xA8 : 0x88);
    as_.object.emit_word(source, source_attr);
  } else {
    emit(0x98);
    emit(source);
  }
  emit(expr.expr_value);
}

void Encoder::encode_peripheral() {
  const std::uint16_t opcode = as_.stmt.opcode;
  const bool movp = opcode == OP_MOVP;
  scan_immediate_prefix();
  // Only MOVP takes a peripheral source; only the others take @ before the source.
  if (!movp) mark_register_form();
  classify_operand();
  const std::uint16_t source = as_.expr.expr_value;
  const std::uint16_t source_mode = operand_mode;
  operand_mode = 0;
  expect_comma();
  classify_operand();
  const std::uint16_t destination = as_.expr.expr_value;
  const bool peripheral_source = has(source_mode, MODE_PERIPHERAL);
  if (has(operand_mode, MODE_A) && movp && peripheral_source) {
    emit(0x80);
    emit(source);
  } else if (has(operand_mode, MODE_B) && movp && peripheral_source) {
    emit(0x91);
    emit(source);
  } else if (has(operand_mode, MODE_PERIPHERAL)) {
    if (has(source_mode, MODE_IMMEDIATE)) {
      emit(opcode + 0x20);
      emit(source);
    } else if (has(source_mode, MODE_A)) {
      emit(opcode);
    } else if (has(source_mode, MODE_B)) {
      emit(opcode + 0x10);
    } else {
      as_.diag.report_error(ERR_INVALID_OPERANDS);
      emit(opcode);
    }
    emit(destination);
  } else {
    as_.diag.report_error(ERR_INVALID_OPERANDS);
    emit(opcode);
    emit(destination);
  }
  if (opcode == OP_BTJOP || opcode == OP_BTJZP) {
    expect_comma();
    emit_displacement();
  }
}

void Encoder::encode_trap() {
  as_.expr.evaluate_operand();
  const std::uint16_t number = as_.expr.expr_value;
  if (number <= 23) {
    emit(0xFF - number);
  } else {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    emit(0xFF);
  }
}

}  // namespace kora
