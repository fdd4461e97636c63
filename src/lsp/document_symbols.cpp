#include "lsp/features.h"
#include "text/hex.h"

namespace kora::lsp {
namespace {

// The protocol's SymbolKind numbers.
constexpr int kInterface = 11;  // a REF name: defined in another module
constexpr int kFunction = 12;   // a label: a location in the code or data
constexpr int kConstant = 14;   // a name given its value by EQU
constexpr int kEvent = 24;      // a DEF or SDEF entry: a name this module hands out

json symbol_entry(const std::string& name, const std::string& detail, int kind, std::uint32_t line,
                  const SourceToken& token, std::uint32_t line_length) {
  return {{"name", name},
          {"detail", detail},
          {"kind", kind},
          {"range", range(line, 0, line_length)},
          {"selectionRange", range(line, token.start, token.start + token.length)}};
}

}  // namespace

json document_symbols(const Workspace& workspace, const std::string& path) {
  json symbols = json::array();
  const DocumentFacts document = workspace.document_facts(path);
  if (document.facts == nullptr) return symbols;
  const std::vector<std::string_view> lines = text_lines(document.text);
  for (const AssemblySymbol& symbol : document.facts->symbols) {
    if (!symbol.definition || symbol.definition->file != document.name) continue;
    const std::uint32_t line = symbol.definition->line - 1;
    if (line >= lines.size()) continue;
    const std::vector<SourceToken> tokens = name_tokens(lines[line], symbol.name);
    if (tokens.empty()) continue;
    const std::string operation = operation_name(lines[line]);
    int kind = kFunction;
    std::string detail = ">" + hex_word(symbol.value);
    if (symbol.attribute == SymbolAttribute::External) {
      kind = kInterface;
      detail = "REF";
    } else if (operation == "EQU") {
      kind = kConstant;
      detail = "EQU " + detail;
    }
    symbols.push_back(symbol_entry(symbol.name, detail, kind, line, tokens.front(),
                                   static_cast<std::uint32_t>(lines[line].size())));
  }
  // The names a DEF or SDEF statement hands out.
  for (std::uint32_t line = 0; line < lines.size(); ++line) {
    const std::string operation = operation_name(lines[line]);
    if (operation != "DEF" && operation != "SDEF") continue;
    for (const SourceToken& token : tokenize_line(lines[line])) {
      if (token.kind != TokenKind::Name) continue;
      symbols.push_back(
          symbol_entry(significant_name(lines[line].substr(token.start, token.length)), operation,
                       kEvent, line, token, static_cast<std::uint32_t>(lines[line].size())));
    }
  }
  return symbols;
}

}  // namespace kora::lsp
