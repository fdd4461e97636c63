/*
 * Evaluates an operand to a 16-bit value with attributes and, for an external symbol, a reference.
 * read_operand tries the cheap ways first: in pass 2 a name noted by pass 1, then a lone number or
 * register, and last the full parser. That parser works from left to right without precedence and
 * keeps open parentheses on a stack instead of recursing. Each Term carries its own value and
 * attributes, while expression_ gathers what holds for the whole operand, such as a symbol being
 * undefined, forward or external.
 */
#include "symbols/expression.h"

#include <array>
#include <optional>

#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "source/pass_one_notes.h"
#include "source/scanner.h"
#include "symbols/attributes.h"
#include "symbols/name_scanner.h"

namespace kora {
namespace {

bool is_operator(std::uint16_t c) {
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '&':
    case '^':
    case '|':
    case '%': return true;
    default: return false;
  }
}

bool is_letter(std::uint16_t c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(std::uint16_t c) { return c >= '0' && c <= '9'; }

constexpr std::array<std::uint8_t, 256> decimal_digits = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 1;
  return table;
}();

}  // namespace

// The range from '(' to '/' takes in both parentheses, '*', '+', ',', '-', '.' and '/'.
bool ExpressionEvaluator::at_term_end() const {
  const std::uint16_t c = scan_.current_char;
  return c <= ' ' || (c >= '(' && c <= '/') || c == '#' || c == '&';
}

// False means that junk stood behind the term. It has been skipped by then, and reporting it is
// left to the caller.
bool ExpressionEvaluator::skip_to_term_end() {
  if (at_term_end()) return true;
  while (!at_term_end()) scan_.next_char();
  return false;
}

ExpressionValue ExpressionEvaluator::evaluate_operand() {
  read_operand();
  return ExpressionValue::packed(expression_.value, expression_.attr, expression_.ref);
}

void ExpressionEvaluator::read_operand() {
  const std::uint16_t c = scan_.current_char;
  operand_start_ = scan_.column();
  if (c == ' ' || c == 0) {
    operand_end_ = operand_start_;
    diag_.report_error(ERR_MISSING_OPERAND);
    // A missing operand counts as a defined, absolute 0, but without ATTR_KNOWN.
    expression_ = {0, ATTR_ABSOLUTE | ATTR_DEFINED, 0};
    return;
  }
  const std::size_t start = scan_.scan_ptr;
  const bool pass_one = pass_.one();
  if (!pass_one) {
    // Notes are found by the value of scan_ptr at the operand's start. When take_noted declines,
    // it has not moved the scanner, so the text can be evaluated from the same place.
    const NotedName* noted = notes_.name_at(static_cast<std::uint32_t>(start));
    if (noted != nullptr && take_noted(*noted)) return;
  }
  if (evaluate_lone_constant()) return;
  // The count is taken before evaluation so that note_operand can tell this operand's reports from
  // earlier ones on the line.
  const std::uint32_t reports_before = diag_.line_reports();
  evaluate_text();
  if (pass_one) note_operand(start, reports_before);
}

bool ExpressionEvaluator::evaluate_lone_constant() {
  std::uint16_t value = 0;
  if (is_digit(scan_.current_char)) {
    const Scanner::Run run = scan_.peek_run(decimal_digits);
    // A run of eight digits may go on beyond what was looked at, so parse_number gets it. scan_ptr
    // already stands one past current_char, hence length - 1: for "12," the run is 2 and the comma
    // is 1 ahead.
    if (run.length == Scanner::kRunLimit ||
        !scan_.operand_ends(static_cast<std::size_t>(run.length - 1))) {
      return false;
    }
    // Modulo 65536, as parse_number's digit-by-digit sum wraps.
    std::uint32_t sum = 0;
    // The first digit sits in the highest byte, and the low four bits of a digit's code are its
    // value ('7' is 0x37). Seven digits at most fit into 32 bits; 65537 comes out as 1.
    for (int shift = 8 * (run.length - 1); shift >= 0; shift -= 8) {
      sum = sum * 10 + static_cast<std::uint32_t>((run.packed >> shift) & 0x0F);
    }
    value = static_cast<std::uint16_t>(sum);
    scan_.take_run(run.length);
  } else if (const std::optional<std::uint16_t> named = names_.take_lone_register()) {
    value = *named;
  } else {
    return false;
  }
  expression_ = {value, ATTR_CONSTANT, 0};
  names_variable_ = false;
  last_term_symbol_ = false;
  operand_end_ = scan_.column();
  return true;
}

// Starts out as defined, and parse_symbol_term takes that back or adds the forward and external
// bits. An undefined operand ends with value 0 and without ATTR_KNOWN. Constants alone, as in
// "2+3", end with exactly ATTR_CONSTANT, which note_operand tests for.
void ExpressionEvaluator::evaluate_text() {
  expression_.attr = ATTR_DEFINED;
  expression_.ref = 0;
  names_variable_ = false;
  last_term_symbol_ = false;
  const Term result = parse_expression();
  operand_end_ = scan_.column();
  expression_.value = result.value;
  // Of the running attribute only the absolute bit survives.
  if ((result.attr & ATTR_ABSOLUTE) != 0) expression_.attr |= ATTR_ABSOLUTE;
  if ((expression_.attr & ATTR_DEFINED) == 0) {
    expression_.value = 0;
    return;
  }
  if ((expression_.attr & ATTR_FORWARD) == 0) expression_.attr |= ATTR_KNOWN;
  if ((expression_.attr & ATTR_EXTERNAL) != 0) {
    expression_.attr &= static_cast<std::uint16_t>(~ATTR_ABSOLUTE);
  }
}

void ExpressionEvaluator::note_operand(std::size_t start, std::uint32_t reports_before) {
  if (!names_variable_) {
    // Constants: the same value in pass 2, cheaper read again than noted.
    if (diag_.line_reports() != reports_before || expression_.attr != ATTR_CONSTANT) {
      notes_.note_varying();
    }
    return;
  }
  notes_.note_varying();
  // A single name is the whole operand when it spans it; its diagnostics of pass 1 (an
  // undefined symbol) are those of its value, which pass 2 takes afresh.
  const Culprit name = names_.last_name();
  // last_term_symbol_ stays set when a number follows the name, so the column and length must
  // match too: in "TAB+2" the name covers 3 of 5 columns, and in "(TAB)" it starts one column
  // late.
  if (!last_term_symbol_ || name.column != operand_start_ ||
      name.length != operand_end_ - operand_start_ || name.length > SymbolTable::symbol_length ||
      scan_.scan_ptr > PassOneNotes::kMostNotedPosition) {
    return;
  }
  notes_.note_name({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(scan_.scan_ptr),
                    static_cast<std::uint8_t>(scan_.current_char), names_.last_symbol_number()});
}

// Takes only a symbol that is defined and not external. The others go through the text, where
// parse_symbol_term reports the undefined one or sets the reference.
bool ExpressionEvaluator::take_noted(const NotedName& noted) {
  const SymbolTable::Number number = noted.symbol;
  if ((names_.symbol_numbered(number).flags & (ATTR_DEFINED | ATTR_EXTERNAL)) != ATTR_DEFINED) {
    return false;
  }
  const Culprit spelled{operand_start_, noted.end - noted.start};
  const ScannedName name = names_.take_noted_symbol(number, spelled, false);
  // As a single term is evaluated: its value, absolute as its symbol is, known unless it
  // is still a forward reference.
  expression_ = {name.value, ATTR_DEFINED, 0};
  if ((name.attr & ATTR_ABSOLUTE) != 0) expression_.attr |= ATTR_ABSOLUTE;
  expression_.attr |= (name.attr & ATTR_FORWARD) != 0 ? ATTR_FORWARD : ATTR_KNOWN;
  scan_.scan_ptr = noted.end;
  scan_.current_char = noted.end_char;
  operand_end_ = scan_.column();
  return true;
}

// Operators apply in the order they are read: "2+3*4" is 20. For "2-(3+4)*2" the parenthesis puts
// 2 and '-' on the stack, the inner 7 comes back as a term, 2-7 wraps to 65531, and doubling that
// gives 65526, which is -10 modulo 65536.
ExpressionEvaluator::Term ExpressionEvaluator::parse_expression() {
  open_parentheses_.clear();
  Term left;
  std::uint16_t op = 0;
  for (;;) {
    // A term: one optional minus, then an opening parenthesis or a primary.
    const bool negate = scan_.current_char == '-';
    if (negate) scan_.next_char();
    if (scan_.current_char == '(') {
      scan_.next_char();
      // Operator 0 means that none is waiting, so the first term inside the parenthesis replaces
      // left instead of being combined with it.
      open_parentheses_.push_back({left, static_cast<std::uint8_t>(op), negate});
      op = 0;
      continue;
    }
    Term term = parse_primary();
    if (negate) term = negated(term);
    for (;;) {
      left = op == 0 ? term : combine(left, op, term);
      if (is_operator(scan_.current_char)) {
        op = scan_.current_char;
        scan_.next_char();
        break;
      }
      if (open_parentheses_.empty()) return left;
      // The inner expression ends: it is a term of the one around it. No term-end test
      // follows a closing parenthesis.
      if (scan_.current_char == ')') {
        scan_.next_char();
      } else {
        // At the end of the text this comes round once for each parenthesis still open. Every
        // round removes one, so the loop ends.
        diag_.report_error(ERR_MISSING_PAREN);
      }
      const OpenParenthesis outer = open_parentheses_.back();
      open_parentheses_.pop_back();
      term = outer.negate ? negated(left) : left;
      left = outer.left;
      op = outer.op;
    }
  }
}

// An operand without ATTR_ABSOLUTE is relocatable. With 0x0120 and 0x0100 both relocatable, their
// difference 0x20 is absolute, since moving the section shifts both alike. For a combination that
// is not allowed, such as a relocatable value times 2, the error is reported and left is returned
// unchanged.
ExpressionEvaluator::Term ExpressionEvaluator::combine(Term left, std::uint16_t op, Term right) {
  const bool left_absolute = (left.attr & ATTR_ABSOLUTE) != 0;
  const bool right_absolute = (right.attr & ATTR_ABSOLUTE) != 0;
  const bool any_external = ((left.attr | right.attr) & ATTR_EXTERNAL) != 0;
  // An absolute right operand keeps the left's attributes: any operator between absolute
  // values, a sum or difference with a relocatable one.
  if (right_absolute && (left_absolute || op == '+' || op == '-')) {
    left.value = apply_operator(left.value, op, right.value);
  } else if (left_absolute && !right_absolute && op == '+') {
    left.value = apply_operator(left.value, op, right.value);
    left.attr &= static_cast<std::uint16_t>(~ATTR_ABSOLUTE);
  } else if (!left_absolute && !right_absolute && op == '-' && !any_external) {
    // The difference of two relocatable values is absolute.
    left.value = apply_operator(left.value, op, right.value);
    left.attr |= ATTR_ABSOLUTE;
  } else {
    diag_.report_error(ERR_INVALID_EXPRESSION, diag_.since(operand_start_));
  }
  return left;
}

// Only an absolute value can be negated, modulo 65536, so 1 becomes 65535. A relocatable one is
// reported and returned as it was.
ExpressionEvaluator::Term ExpressionEvaluator::negated(Term term) {
  if ((term.attr & ATTR_ABSOLUTE) != 0) {
    term.value = static_cast<std::uint16_t>(-term.value);
  } else {
    diag_.report_error(ERR_INVALID_EXPRESSION, diag_.since(operand_start_));
  }
  return term;
}

// A prefix character is still current when parse_number is called, which steps over it for any
// base but 10.
ExpressionEvaluator::Term ExpressionEvaluator::parse_primary() {
  const std::uint16_t c = scan_.current_char;
  if (is_letter(c) || c == '$') return parse_symbol_term();
  if (is_digit(c)) return {parse_number(10), ATTR_ABSOLUTE};
  if (c == '>' || c == '#') return {parse_number(16), ATTR_ABSOLUTE};
  if (c == '\'') return {parse_char_constant(), ATTR_ABSOLUTE};
  if (c == '?') return {parse_number(2), ATTR_ABSOLUTE};
  return reject_term();
}

// Stops at a comma or blank so that a following operand can still be read. The 0 returned is
// absolute, so adding it to or subtracting it from another term brings no second error.
ExpressionEvaluator::Term ExpressionEvaluator::reject_term() {
  const std::uint32_t start = scan_.column();
  while (scan_.current_char != ',' && scan_.current_char > ' ') scan_.next_char();
  diag_.report_error(ERR_SYNTAX, diag_.since(start));
  return {0, ATTR_ABSOLUTE};
}

ExpressionEvaluator::Term ExpressionEvaluator::parse_symbol_term() {
  const ScannedName name = names_.scan_name_operand(NAME_NONE);
  // Once set, this holds for the rest of the operand: one name that is not a register is enough to
  // make the value variable.
  names_variable_ = names_variable_ || !name.is_register;
  last_term_symbol_ = name.kind == NAME_SYMBOL;
  std::uint16_t value = name.value;
  const std::uint16_t attr = name.attr;
  const Culprit spelled = names_.last_name();
  if (!skip_to_term_end()) diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(spelled.column));
  if ((attr & ATTR_DEFINED) == 0) {
    diag_.report_error(ERR_UNDEFINED_SYMBOL, spelled);
    expression_.attr &= static_cast<std::uint16_t>(~ATTR_DEFINED);
    expression_.attr |= ATTR_FORWARD;
  }
  if (pass_.two() && (attr & ATTR_FORWARD) != 0) expression_.attr |= ATTR_FORWARD;
  if ((attr & ATTR_EXTERNAL) != 0) {
    // One external symbol per expression.
    if ((expression_.attr & ATTR_EXTERNAL) != 0) {
      diag_.report_error(ERR_INVALID_EXPRESSION, spelled);
    }
    // The symbol's value goes into the reference and the term itself counts as 0, so adding 4 to
    // an external name gives value 4 plus the reference. A second external name is reported and
    // replaces the first reference.
    expression_.ref = value;
    value = 0;
    expression_.attr |= ATTR_EXTERNAL;
  }
  return {value, attr};
}

// The value wraps modulo 65536: ">12345" gives 0x2345. Letters A to F are consumed in every base,
// so "12AB" is one invalid constant with value 0. Other junk ends the digits and is skipped
// afterwards, so "12G" is reported too but keeps the value 12.
std::uint16_t ExpressionEvaluator::parse_number(unsigned base) {
  const std::uint32_t start = scan_.column();
  if (base != 10) scan_.next_char();
  std::uint16_t value = 0;
  bool valid = true;
  scan_.next_char_while([&](std::uint16_t c) {
    unsigned digit = 0;
    if (is_digit(c)) {
      digit = c - '0';
      if (base == 2 && digit > 1) {
        valid = false;
        digit = 0;
      }
    } else if (c >= 'A' && c <= 'F') {
      if (base == 16) {
        digit = c - 'A' + 10;
      } else {
        valid = false;
      }
    } else {
      return false;
    }
    value = static_cast<std::uint16_t>(value * base + digit);
    return true;
  });
  if (!valid) value = 0;
  const bool ended = skip_to_term_end();
  if (!ended || !valid) diag_.report_error(ERR_INVALID_CONSTANT, diag_.since(start));
  return value;
}

// One character fills the low byte and two fill both: 'AB' is 0x4142. Characters are taken raw to
// keep their case. From a third character on, the text up to the next quote is skipped and
// reported as truncated, as is a constant without a closing quote.
std::uint16_t ExpressionEvaluator::parse_char_constant() {
  const std::uint32_t start = scan_.column();
  scan_.next_raw_char();
  const std::uint16_t first = quoted_char();
  const std::uint16_t second = quoted_char();
  const std::uint16_t value =
      second == 0 ? first : static_cast<std::uint16_t>(first * 256 + second);
  const bool truncated = scan_.current_char != '\'';
  while (scan_.current_char != '\'' && scan_.current_char != 0) scan_.next_char();
  if (scan_.current_char == '\'') scan_.next_char();
  if (truncated) diag_.report_error(ERR_VALUE_TRUNCATED, diag_.since(start));
  if (!skip_to_term_end()) diag_.report_error(ERR_INVALID_CONSTANT, diag_.since(start));
  return value;
}

// Returns 0 when no character is left. A quote inside the constant is written twice: the first is
// current, peek sees the second, and both are stepped over for one quote returned.
std::uint16_t ExpressionEvaluator::quoted_char() {
  const std::uint16_t c = scan_.current_char;
  if (c == '\'') {
    if (scan_.peek() != '\'') return 0;  // the closing quote stays current
    scan_.next_char();
    scan_.next_raw_char();
    return '\'';
  }
  if (c == 0) return 0;
  scan_.next_raw_char();
  return c;
}

std::uint16_t ExpressionEvaluator::apply_operator(std::uint16_t left, std::uint16_t op,
                                                  std::uint16_t right) {
  switch (op) {
    case '+': return static_cast<std::uint16_t>(left + right);
    case '-': return static_cast<std::uint16_t>(left - right);
    // Widened first, because 65535 * 65535 would overflow the int that both operands are promoted
    // to.
    case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(left) * right);
    case '/':
    case '%':
      // Division by zero is reported and leaves the left value standing.
      if (right == 0) {
        diag_.report_error(ERR_DIVIDE_BY_ZERO, diag_.since(operand_start_));
        return left;
      }
      return static_cast<std::uint16_t>(op == '/' ? left / right : left % right);
    case '&': return left & right;
    case '^': return left ^ right;
    // Only '|' gets here, as parse_expression passes on no operator that is_operator does not
    // accept.
    default: return left | right;
  }
}

}  // namespace kora
