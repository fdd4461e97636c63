#include "codegen/data_directives.h"

#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "source/pass_one_notes.h"
#include "source/scanner.h"
#include "symbols/expression.h"

namespace kora {

int DataDirectives::scan_quoted_string() {
  if (scan_.current_char != '\'') {
    diag_.report_error(ERR_SYNTAX);
    scan_.current_char = 0;
    return 0;
  }
  const std::size_t start = scan_.scan_ptr;
  int count = 0;
  for (;;) {
    scan_.next_char();
    if (scan_.current_char == '\'') {
      scan_.next_char();
      if (scan_.current_char != '\'') break;  // two quotes in a row are one quote character
    } else if (scan_.current_char == 0) {
      break;
    }
    ++count;
    string_end_ = scan_.scan_ptr - 1;
  }
  scan_.scan_ptr = start;
  return count;
}

std::size_t DataDirectives::copy_quoted_string(int n, char* out, std::size_t width) {
  std::uint16_t c = scan_.take_string_char();
  std::size_t copied = 0;
  for (int remaining = n; remaining > 0 && copied < width; --remaining) {
    out[copied++] = static_cast<char>(c);
    if (c == '\'') scan_.take_string_char();
    c = scan_.take_string_char();
  }
  return copied;
}

bool DataDirectives::next_operand() {
  if (scan_.current_char == ',') {
    scan_.next_char();
    return true;
  }
  if (scan_.current_char <= ' ') return false;
  // Text the evaluator did not take is skipped up to the next comma or blank (any code
  // 0x20 or below, as at the end of the field).
  const std::uint32_t junk = scan_.column();
  do {
    scan_.next_char();
  } while (scan_.current_char != ',' && scan_.current_char > ' ');
  diag_.report_error(ERR_SYNTAX, diag_.since(junk));
  if (scan_.current_char != ',') return false;
  scan_.next_char();
  return true;
}

bool DataDirectives::scan_string_sign() {
  if (scan_.current_char != '-') return false;
  scan_.next_char();
  return true;
}

void DataDirectives::directive_text() {
  const bool truncate = pass_.list().list_opt_text;
  const bool negative = scan_string_sign();
  const int n = scan_quoted_string();
  std::uint16_t c = scan_.take_string_char();
  for (int i = 1; i < n; ++i) {
    if (truncate) listing_.first_line_only();
    emitter_.emit_byte(c);
    if (c == '\'') scan_.take_string_char();
    c = scan_.take_string_char();
  }
  if (n >= 1) {
    // The last character carries bit 7 when the operand began with a minus.
    emitter_.emit_byte(negative ? c | 0x80 : c);
  } else {
    listing_.list_now();
  }
  if (truncate) listing_.end_first_line_only();
}

LabelValue DataDirectives::directive_rtext() {
  const std::string_view line = scan_.source_line;
  const bool truncate = pass_.list().list_opt_text;
  const bool negative = scan_string_sign();
  const int n = scan_quoted_string();
  // Only the last listing line (the string's first four characters) is printed.
  if (truncate && n > Listing::kBytesPerLine) listing_.last_line_only();
  std::size_t position = string_end_;
  auto take_backwards = [&]() {
    const auto c = static_cast<std::uint8_t>(line[position]);
    // A doubled quote is met as its two quotes and taken as one quote character.
    position -= c == '\'' ? 2 : 1;
    return c;
  };
  for (int remaining = n; remaining >= 2; --remaining) {
    if (truncate && remaining == Listing::kBytesPerLine) listing_.last_line_follows();
    emitter_.emit_byte(take_backwards());
  }
  if (n < 1) {
    listing_.list_now();
    return location_.here();
  }
  const std::uint8_t first = take_backwards();
  emitter_.emit_byte(negative ? first | 0x80 : first);
  return {static_cast<std::uint16_t>(location_.value() - 1), location_.section_attr()};
}

void DataDirectives::directive_byte(bool exchange) {
  const bool truncate = pass_.list().list_opt_byte;
  if (truncate) notes_.note_varying();
  do {
    const ExpressionValue operand = expr_.evaluate_operand();
    std::uint16_t value = operand.value;
    if ((operand.attr & ATTR_ABSOLUTE) == 0) {
      diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
      value = 0;
    } else if (value > 255) {
      diag_.report_error({ERR_VALUE_TRUNCATED, expr_.operand(), value, value & 0xFF});
      value &= 0xFF;
    }
    if (truncate) listing_.first_line_only();
    if (exchange) value = static_cast<std::uint16_t>(((value & 0x0F) << 4) | (value >> 4));
    emitter_.emit_byte(value);
  } while (next_operand());
  if (truncate) listing_.end_first_line_only();
}

void DataDirectives::directive_data(bool exchange) {
  const bool truncate = pass_.list().list_opt_data;
  if (truncate) notes_.note_varying();
  do {
    const ExpressionValue operand = expr_.evaluate_operand();
    if (truncate) listing_.first_line_only();
    std::uint16_t value = operand.value;
    if (exchange) {
      // The attributes stay those of the expression, so the word is still relocated.
      if ((operand.attr & ATTR_ABSOLUTE) == 0) {
        diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
        value = 0;
      }
      value = static_cast<std::uint16_t>((value << 8) | (value >> 8));
    }
    emitter_.emit_word(value, operand.attr, operand.ref);
  } while (next_operand());
  if (truncate) listing_.end_first_line_only();
}

}  // namespace kora
