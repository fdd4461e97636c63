#include "lsp/features.h"

namespace kora::lsp {
namespace {

// The legend's order; an operation that is neither an instruction nor a directive is
// left uncoloured.
constexpr const char* kTokenTypes[] = {"function",  "keyword", "macro",  "variable",
                                       "parameter", "number",  "string", "comment"};

int token_type(TokenKind kind) {
  switch (kind) {
    case TokenKind::Label: return 0;
    case TokenKind::Mnemonic: return 1;
    case TokenKind::Directive: return 2;
    case TokenKind::Name: return 3;
    case TokenKind::Register: return 4;
    case TokenKind::Number: return 5;
    case TokenKind::String: return 6;
    case TokenKind::Comment: return 7;
    case TokenKind::Operation: break;
  }
  return -1;
}

}  // namespace

json semantic_token_legend() {
  json types = json::array();
  for (const char* type : kTokenTypes) types.push_back(type);
  return {{"tokenTypes", types}, {"tokenModifiers", json::array()}};
}

json semantic_tokens(const Workspace& workspace, const std::string& path) {
  json data = json::array();
  const std::string* text = workspace.documents().text(path);
  if (text == nullptr) return {{"data", data}};
  std::uint32_t previous_line = 0;
  std::uint32_t previous_start = 0;
  const std::vector<std::string_view> lines = text_lines(*text);
  for (std::uint32_t line = 0; line < lines.size(); ++line) {
    for (const SourceToken& token : tokenize_line(lines[line])) {
      const int type = token_type(token.kind);
      if (type < 0) continue;
      // Each token relative to the one before: line delta, then start delta on that line.
      data.push_back(line - previous_line);
      data.push_back(line == previous_line ? token.start - previous_start : token.start);
      data.push_back(token.length);
      data.push_back(type);
      data.push_back(0);
      previous_line = line;
      previous_start = token.start;
    }
  }
  return {{"data", data}};
}

}  // namespace kora::lsp
