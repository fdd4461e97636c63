// The expression evaluator: operators strictly left to right, constants, names, and the
// attributes (absolute, relocatable, external, defined, forward, known) of every value.
#pragma once

#include <cstdint>

namespace kora {

class Assembler;

class ExpressionEvaluator {
 public:
  explicit ExpressionEvaluator(Assembler& as) : as_(as) {}

  // Evaluates the expression at current_char into expr_value and expr_attr.
  void evaluate_operand();

  static constexpr int kMaxParenDepth = 100;

  std::uint16_t expr_value = 0;
  std::uint16_t expr_attr = 0;
  std::uint16_t expr_attr_accum = 0;
  // REF number of the external symbol of the last expression that used one.
  std::uint16_t ref_index = 0;

 private:
  // A value with its running attribute, handed back in registers rather than through
  // references: every operand of every line passes through these calls.
  struct Term {
    std::uint16_t value = 0;
    std::uint16_t attr = 0;
  };

  Term parse_expression();
  Term parse_term();
  Term parse_primary();
  Term parse_symbol_term();
  std::uint16_t parse_number(unsigned base);
  std::uint16_t parse_char_constant();
  std::uint16_t quoted_char();
  std::uint16_t apply_operator(std::uint16_t left, std::uint16_t op, std::uint16_t right);
  bool at_term_end() const;
  bool skip_to_term_end();
  // Code 19: the term and the rest of the operand up to a comma or blank are skipped.
  Term reject_term();

  Assembler& as_;
  int paren_depth_ = 0;
};

}  // namespace kora
