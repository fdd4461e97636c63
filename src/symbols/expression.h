// The expression evaluator: operators strictly left to right, constants, names, and the
// attributes (absolute, relocatable, external, defined, forward, known) of every value.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "driver/diagnostics.h"

namespace kora {

class NameScanner;
class Pass;
class PassOneNotes;
class Scanner;
struct NotedName;

// What an expression evaluates to: its value, its attribute bits and, when it names an
// external symbol, that symbol's REF number (0 otherwise).
struct ExpressionValue {
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
  std::uint16_t ref = 0;
  // Pads the struct to the word that packed() builds.
  std::uint16_t unused = 0;

  // Built as a word in a register, as evaluate_operand hands it back: a value stored a
  // field at a time and copied whole would stall the copy.
  static ExpressionValue packed(std::uint16_t value, std::uint16_t attr, std::uint16_t ref) {
    return std::bit_cast<ExpressionValue>(std::array<std::uint16_t, 4>{value, attr, ref, 0});
  }
};
static_assert(sizeof(ExpressionValue) == sizeof(std::uint64_t));

class ExpressionEvaluator {
 public:
  // Pass 1 notes each operand that is a single name; pass 2 takes the note instead of
  // reading the operand's text again.
  ExpressionEvaluator(Scanner& scan, NameScanner& names, PassOneNotes& notes, Diagnostics& diag,
                      const Pass& pass)
      : scan_(scan), names_(names), notes_(notes), diag_(diag), pass_(pass) {}

  // Evaluates the expression at current_char. Kept out of line: inlined in part into each
  // caller, the parse cost more than the call saves.
  [[gnu::noinline]] ExpressionValue evaluate_operand();
  // Where the expression evaluated last stands on the line.
  Culprit operand() const { return {operand_start_, operand_end_ - operand_start_}; }

 private:
  // A value with its running attribute, handed back in registers rather than through
  // references: every operand of every line passes through these calls.
  struct Term {
    std::uint16_t value = 0;
    std::uint16_t attr = 0;
  };
  // An expression waiting for the parenthesised term that is being read: its running value
  // and attribute, the operator the term is the right operand of (0 when the term is its
  // first), and whether a minus stands before the parenthesis.
  struct OpenParenthesis {
    Term left;
    std::uint8_t op = 0;
    bool negate = false;
  };

  // The expression at current_char read into expression_.
  void read_operand();
  // The commonest operands, a decimal number or a register's name standing alone, read
  // without the operator chain into expression_, with the value, attributes and culprit
  // evaluate_text gives them; false, with nothing read, for any other operand.
  bool evaluate_lone_constant();
  // The expression read from the text into expression_.
  void evaluate_text();
  // Pass 1: notes the operand just read from `start` when it is a single name, and tells
  // the notes when it is not a constant read without a diagnostic.
  void note_operand(std::size_t start, std::uint32_t reports_before);
  // Pass 2: the name as noted, with its symbol as it now stands; false when the symbol is
  // undefined or external, whose diagnostics and REF number come from the text.
  bool take_noted(const NotedName& noted);

  // The operator chain, with parenthesised terms to any depth: each opening parenthesis
  // keeps the expression around it on a stack instead of a call, so nesting costs memory in
  // proportion to the line and never the program's stack.
  Term parse_expression();
  // The left operand combined with the right one by the operator, as the attributes allow.
  Term combine(Term left, std::uint16_t op, Term right);
  // A minus before a term: only an absolute value can be negated.
  Term negated(Term term);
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

  Scanner& scan_;
  NameScanner& names_;
  PassOneNotes& notes_;
  Diagnostics& diag_;
  const Pass& pass_;
  // The expression being read: its attribute bits and REF number as its terms are read,
  // its value once it is done.
  ExpressionValue expression_;
  std::uint32_t operand_start_ = 0;
  std::uint32_t operand_end_ = 0;
  std::vector<OpenParenthesis> open_parentheses_;
  // The expression read names a symbol or $, whose values a later pass may see otherwise.
  bool names_variable_ = false;
  // Its last term was an ordinary symbol.
  bool last_term_symbol_ = false;
};

}  // namespace kora
