// A source line cut into the pieces an editor colours and points at: the label, the
// operation and, in the operand field, names, registers, numbers and strings; a comment
// line or the comment after the fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kora::lsp {

enum class TokenKind : std::uint8_t {
  Label,
  Mnemonic,
  Directive,
  Operation,  // neither: an invalid opcode
  Name,
  Register,
  Number,
  String,
  Comment,
};

struct SourceToken {
  TokenKind kind;
  std::uint32_t start = 0;  // from 0
  std::uint32_t length = 0;
};

std::vector<SourceToken> tokenize_line(std::string_view line);

// The operation field of a line (an instruction, a directive or neither) as its six
// significant characters; "" for a line without one.
std::string operation_name(std::string_view line);

// The six significant characters of a name, upper case, without padding.
std::string significant_name(std::string_view name);
// The first six characters, upper case, space padded, as the instruction and directive
// tables look names up.
std::string padded_name(std::string_view name);

// The lines of a text, without their line ends (a carriage return before a line feed too).
std::vector<std::string_view> text_lines(std::string_view text);

// The label and name tokens of a line that name the symbol (six significant characters),
// in order.
std::vector<SourceToken> name_tokens(std::string_view line, std::string_view symbol);

}  // namespace kora::lsp
