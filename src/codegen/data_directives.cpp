#include "codegen/data_directives.h"

#include "driver/assembler.h"

namespace kora {

int DataDirectives::scan_quoted_string() {
  Scanner& scan = as_.scan;
  if (scan.current_char != '\'') {
    as_.diag.report_error(ERR_SYNTAX);
    scan.current_char = 0;
    return 0;
  }
  const std::size_t start = scan.scan_ptr;
  int count = 0;
  for (;;) {
    scan.next_char();
    if (scan.current_char == '\'') {
      scan.next_char();
      if (scan.current_char != '\'') break;  // two quotes in a row are one quote character
    } else if (scan.current_char == 0) {
      break;
    }
    ++count;
    string_end = scan.scan_ptr - 1;
  }
  scan.scan_ptr = start;
  return count;
}

std::size_t DataDirectives::copy_quoted_string(int n, char* out, std::size_t width) {
  Scanner& scan = as_.scan;
  std::uint16_t c = scan.take_string_char();
  std::size_t copied = 0;
  for (int remaining = n; remaining > 0 && copied < width; --remaining) {
    out[copied++] = static_cast<char>(c);
    if (c == '\'') scan.take_string_char();
    c = scan.take_string_char();
  }
  return copied;
}

bool DataDirectives::next_operand() {
  Scanner& scan = as_.scan;
  if (scan.current_char == ',') {
    scan.next_char();
    return true;
  }
  if (scan.current_char <= ' ') return false;
  // Text the evaluator did not take is skipped up to the next comma or blank (any code
  // 0x20 or below, as at the end of the field).
  do {
    scan.next_char();
  } while (scan.current_char != ',' && scan.current_char > ' ');
  as_.diag.report_error(ERR_SYNTAX);
  if (scan.current_char != ',') return false;
  scan.next_char();
  return true;
}

bool DataDirectives::scan_string_sign() {
  if (as_.scan.current_char != '-') return false;
  as_.scan.next_char();
  return true;
}

void DataDirectives::suppress_after_first_line(bool truncate) {
  if (truncate && !as_.listing.source_pending) as_.listing.list_this_line = false;
}

void DataDirectives::drop_unprinted_bytes(bool truncate) {
  if (truncate && !as_.listing.source_pending) as_.listing.line_byte_count = 0;
}

void DataDirectives::directive_text() {
  Listing& listing = as_.listing;
  Scanner& scan = as_.scan;
  const bool truncate = as_.pass.list().list_opt_text;
  const bool saved = listing.list_this_line;
  const bool negative = scan_string_sign();
  const int n = scan_quoted_string();
  std::uint16_t c = scan.take_string_char();
  for (int i = 1; i < n; ++i) {
    suppress_after_first_line(truncate);
    as_.emitter.emit_byte(c);
    if (c == '\'') scan.take_string_char();
    c = scan.take_string_char();
  }
  if (n >= 1) {
    // The last character carries bit 7 when the operand began with a minus.
    as_.emitter.emit_byte(negative ? c | 0x80 : c);
  } else {
    listing.list_now();
  }
  listing.list_this_line = saved;
  drop_unprinted_bytes(truncate);
}

LabelValue DataDirectives::directive_rtext() {
  Listing& listing = as_.listing;
  const std::string_view line = as_.scan.source_line;
  const bool truncate = as_.pass.list().list_opt_text;
  const bool saved = listing.list_this_line;
  const bool negative = scan_string_sign();
  const int n = scan_quoted_string();
  // Only the last listing line (the string's first four characters) is printed.
  if (truncate && n > Listing::kBytesPerLine) listing.list_this_line = false;
  std::size_t position = string_end;
  auto take_backwards = [&]() {
    const auto c = static_cast<std::uint8_t>(line[position]);
    // A doubled quote is met as its two quotes and taken as one quote character.
    position -= c == '\'' ? 2 : 1;
    return c;
  };
  for (int remaining = n; remaining >= 2; --remaining) {
    if (truncate && remaining == Listing::kBytesPerLine) {
      listing.list_this_line = saved;
      listing.line_byte_count = 0;
    }
    as_.emitter.emit_byte(take_backwards());
  }
  listing.list_this_line = saved;
  if (truncate) listing.source_pending = true;
  if (n < 1) {
    listing.list_now();
    return as_.location.here();
  }
  const std::uint8_t first = take_backwards();
  as_.emitter.emit_byte(negative ? first | 0x80 : first);
  return {static_cast<std::uint16_t>(as_.location.value() - 1), as_.location.section_attr()};
}

void DataDirectives::directive_byte(bool exchange) {
  Listing& listing = as_.listing;
  ExpressionEvaluator& expr = as_.expr;
  const bool truncate = as_.pass.list().list_opt_byte;
  const bool saved = listing.list_this_line;
  do {
    expr.evaluate_operand();
    std::uint16_t value = expr.expr_value;
    if ((expr.expr_attr & ATTR_ABSOLUTE) == 0) {
      as_.diag.report_error(ERR_INVALID_EXPRESSION);
      value = 0;
    } else if (value > 255) {
      as_.diag.report_error(ERR_VALUE_TRUNCATED);
      value &= 0xFF;
    }
    suppress_after_first_line(truncate);
    if (exchange) value = static_cast<std::uint16_t>(((value & 0x0F) << 4) | (value >> 4));
    as_.emitter.emit_byte(value);
  } while (next_operand());
  listing.list_this_line = saved;
  drop_unprinted_bytes(truncate);
}

void DataDirectives::directive_data(bool exchange) {
  Listing& listing = as_.listing;
  ExpressionEvaluator& expr = as_.expr;
  const bool truncate = as_.pass.list().list_opt_data;
  const bool saved = listing.list_this_line;
  do {
    expr.evaluate_operand();
    suppress_after_first_line(truncate);
    std::uint16_t value = expr.expr_value;
    if (exchange) {
      // The attributes stay those of the expression, so the word is still relocated.
      if ((expr.expr_attr & ATTR_ABSOLUTE) == 0) {
        as_.diag.report_error(ERR_INVALID_EXPRESSION);
        value = 0;
      }
      value = static_cast<std::uint16_t>((value << 8) | (value >> 8));
    }
    as_.emitter.emit_word(value, expr.expr_attr, expr.ref_index);
  } while (next_operand());
  listing.list_this_line = saved;
  drop_unprinted_bytes(truncate);
}

}  // namespace kora
