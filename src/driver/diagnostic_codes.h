// The numbered diagnostics: one table gives every code its severity and its message text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/diagnostic_line.h"

namespace kora {

enum DiagnosticCode : std::uint16_t {
  ERR_VALUE_TRUNCATED = 0,
  ERR_SYMBOL_TRUNCATED = 1,
  ERR_TRAILING_OPERANDS = 2,
  ERR_INVALID_BRANCH = 3,
  ERR_OVERLAPPING_CODE = 4,
  ERR_INVALID_ADDRESS = 5,
  ERR_INVALID_OPCODE = 6,
  ERR_UNDEFINED_SYMBOL = 7,
  ERR_MULTIPLY_DEFINED = 8,
  ERR_INVALID_SYMBOL = 9,
  ERR_INVALID_CONSTANT = 10,
  ERR_INVALID_EXPRESSION = 11,
  ERR_MISSING_OPERAND = 12,
  ERR_INVALID_OPERANDS = 13,
  ERR_INVALID_USE_OF_SYMBOL = 14,
  ERR_RESERVED_SYMBOL = 15,
  ERR_INVALID_REGISTER = 16,
  ERR_DIVIDE_BY_ZERO = 17,
  ERR_MISSING_PAREN = 18,
  ERR_SYNTAX = 19,
  ERR_DISPLACEMENT_TOO_BIG = 20,
  ERR_REF_AND_DEF = 21,
  ERR_OPERAND_RANGE = 22,
  ERR_PASS_CONFLICT = 23,
  ERR_TOO_MANY_SYMBOLS = 24,
  ERR_NESTED_COPY = 25,
  ERR_COPY_OPEN = 26,
  ERR_OBJECT_WRITE = 27,
  ERR_LIST_WRITE = 28,
  DIAGNOSTIC_CODE_COUNT
};

struct Diagnostic {
  DiagnosticCode code;
  Severity severity;
  std::string_view message;  // without a line end
};

// Codes 3, 5 and 22 are never reported; they keep their places, since the numbers of the
// others are known to users.
inline constexpr std::array<Diagnostic, DIAGNOSTIC_CODE_COUNT> diagnostic_table{{
    {ERR_VALUE_TRUNCATED, Severity::Warning, "Value truncated"},
    {ERR_SYMBOL_TRUNCATED, Severity::Warning, "Symbol truncated"},
    {ERR_TRAILING_OPERANDS, Severity::Warning, "Trailing operand(s)"},
    {ERR_INVALID_BRANCH, Severity::Warning, "Invalid branch"},
    {ERR_OVERLAPPING_CODE, Severity::Error, "Overlaping code"},
    {ERR_INVALID_ADDRESS, Severity::Error, "Invalid address"},
    {ERR_INVALID_OPCODE, Severity::Error, "Invalid opcode"},
    {ERR_UNDEFINED_SYMBOL, Severity::Error, "Undefined symbol"},
    {ERR_MULTIPLY_DEFINED, Severity::Error, "Multiply defined symbol"},
    {ERR_INVALID_SYMBOL, Severity::Error, "Invalid symbol"},
    {ERR_INVALID_CONSTANT, Severity::Error, "Invalid constant"},
    {ERR_INVALID_EXPRESSION, Severity::Error, "Invalid expression"},
    {ERR_MISSING_OPERAND, Severity::Error, "Missing operand"},
    {ERR_INVALID_OPERANDS, Severity::Error, "Invalid operand(s)"},
    {ERR_INVALID_USE_OF_SYMBOL, Severity::Error, "Invalid use of symbol"},
    {ERR_RESERVED_SYMBOL, Severity::Error, "Reserved symbol"},
    {ERR_INVALID_REGISTER, Severity::Error, "Invalid register value"},
    {ERR_DIVIDE_BY_ZERO, Severity::Error, "Divide by 0"},
    {ERR_MISSING_PAREN, Severity::Error, "Missing )"},
    {ERR_SYNTAX, Severity::Error, "Syntax error"},
    {ERR_DISPLACEMENT_TOO_BIG, Severity::Error, "Displacement too big"},
    {ERR_REF_AND_DEF, Severity::Error, "Symbol used in both REF and DEF"},
    {ERR_OPERAND_RANGE, Severity::Error, "Operand exceeds range"},
    {ERR_PASS_CONFLICT, Severity::Error, "Pass1/Pass2 conflict"},
    {ERR_TOO_MANY_SYMBOLS, Severity::Fatal, "Too many symbols"},
    {ERR_NESTED_COPY, Severity::Fatal, "Nested copy files"},
    {ERR_COPY_OPEN, Severity::Fatal, "Error in opening copy file"},
    {ERR_OBJECT_WRITE, Severity::Fatal, "Error writing to object file"},
    {ERR_LIST_WRITE, Severity::Fatal, "Error writing to list file"},
}};

// A code added without its row, or a row out of its code's place, leaves a row without its
// code, its severity or its message.
static_assert(
    [] {
      for (std::size_t i = 0; i < diagnostic_table.size(); ++i) {
        const Diagnostic& row = diagnostic_table[i];
        const bool has_severity = row.severity == Severity::Warning ||
                                  row.severity == Severity::Error ||
                                  row.severity == Severity::Fatal;
        if (row.code != i || !has_severity || row.message.empty()) return false;
      }
      return true;
    }(),
    "every diagnostic code needs its row in diagnostic_table, in code order");

constexpr const Diagnostic& diagnostic(DiagnosticCode code) { return diagnostic_table[code]; }

}  // namespace kora
