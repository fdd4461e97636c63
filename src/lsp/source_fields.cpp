#include "lsp/source_fields.h"

#include "isa/mnemonics.h"
#include "isa/operand_syntax.h"
#include "source/directives.h"

namespace kora::lsp {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '$' || c == '_'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::uint32_t field_end(std::string_view line, std::uint32_t at) {
  while (at < line.size() && !is_blank(line[at])) ++at;
  return at;
}

std::uint32_t skip_blanks(std::string_view line, std::uint32_t at) {
  while (at < line.size() && is_blank(line[at])) ++at;
  return at;
}

TokenKind operation_kind(std::string_view operation, bool& takes_operands) {
  const std::string padded = padded_name(operation);
  takes_operands = true;
  if (const Instruction* instruction = lookup_mnemonic(padded.c_str())) {
    takes_operands = instruction->format != Format::NoOperand;
    return TokenKind::Mnemonic;
  }
  if (find_directive(pack_mnemonic(padded.c_str())) != nullptr) return TokenKind::Directive;
  return TokenKind::Operation;
}

// The operand field from at, up to the first blank outside a string.
void tokenize_operands(std::string_view line, std::uint32_t& at, std::vector<SourceToken>& tokens) {
  while (at < line.size() && !is_blank(line[at])) {
    const std::uint32_t start = at;
    const char c = line[at];
    if (c == '\'') {
      ++at;
      for (; at < line.size(); ++at) {
        if (line[at] != '\'') continue;
        if (at + 1 < line.size() && line[at + 1] == '\'') {
          ++at;
          continue;
        }
        ++at;
        break;
      }
      tokens.push_back({TokenKind::String, start, at - start});
      continue;
    }
    if (is_letter(c)) {
      while (at < line.size() && is_name_char(line[at])) ++at;
      const std::string padded = padded_name(line.substr(start, at - start));
      const bool named =
          at - start <= 6 && named_register(padded.c_str()).kind != NamedRegister::None;
      tokens.push_back({named ? TokenKind::Register : TokenKind::Name, start, at - start});
      continue;
    }
    if (is_digit(c) ||
        ((c == '>' || c == '?') && at + 1 < line.size() && is_name_char(line[at + 1]))) {
      ++at;
      while (at < line.size() && is_name_char(line[at])) ++at;
      tokens.push_back({TokenKind::Number, start, at - start});
      continue;
    }
    ++at;
  }
}

}  // namespace

std::string operation_name(std::string_view line) {
  for (const SourceToken& token : tokenize_line(line)) {
    if (token.kind == TokenKind::Mnemonic || token.kind == TokenKind::Directive ||
        token.kind == TokenKind::Operation) {
      return significant_name(line.substr(token.start, token.length));
    }
  }
  return {};
}

std::string significant_name(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size() && i < 6; ++i) text.push_back(upper(name[i]));
  return text;
}

std::string padded_name(std::string_view name) {
  std::string text = significant_name(name);
  text.resize(6, ' ');
  return text;
}

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<SourceToken> tokenize_line(std::string_view line) {
  std::vector<SourceToken> tokens;
  const auto size = static_cast<std::uint32_t>(line.size());
  if (line.empty()) return tokens;
  if (line.front() == '*') {
    tokens.push_back({TokenKind::Comment, 0, size});
    return tokens;
  }
  std::uint32_t at = 0;
  if (!is_blank(line.front())) {
    at = field_end(line, 0);
    tokens.push_back({TokenKind::Label, 0, at});
  }
  at = skip_blanks(line, at);
  if (at == size) return tokens;
  const std::uint32_t operation_start = at;
  at = field_end(line, at);
  bool takes_operands = true;
  tokens.push_back(
      {operation_kind(line.substr(operation_start, at - operation_start), takes_operands),
       operation_start, at - operation_start});
  at = skip_blanks(line, at);
  if (takes_operands) {
    tokenize_operands(line, at, tokens);
    at = skip_blanks(line, at);
  }
  if (at < size) tokens.push_back({TokenKind::Comment, at, size - at});
  return tokens;
}

std::vector<SourceToken> name_tokens(std::string_view line, std::string_view symbol) {
  std::vector<SourceToken> found;
  for (const SourceToken& token : tokenize_line(line)) {
    if (token.kind != TokenKind::Label && token.kind != TokenKind::Name) continue;
    if (significant_name(line.substr(token.start, token.length)) == symbol) found.push_back(token);
  }
  return found;
}

}  // namespace kora::lsp
