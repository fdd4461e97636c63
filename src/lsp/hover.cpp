#include "isa/mnemonics.h"
#include "lsp/features.h"
#include "text/hex.h"

namespace kora::lsp {
namespace {

const char* attribute_name(SymbolAttribute attribute) {
  switch (attribute) {
    case SymbolAttribute::Absolute: return "absolute";
    case SymbolAttribute::Relocatable: return "relocatable";
    case SymbolAttribute::External: return "external";
    case SymbolAttribute::Register: return "register";
    case SymbolAttribute::Undefined: break;
  }
  return "undefined";
}

std::string symbol_text(const AssemblySymbol& symbol) {
  std::string text = "**" + symbol.name + "**";
  if (symbol.attribute == SymbolAttribute::Absolute ||
      symbol.attribute == SymbolAttribute::Relocatable ||
      symbol.attribute == SymbolAttribute::Register) {
    text += " = >" + hex_word(symbol.value) + " (" + std::to_string(symbol.value) + ")";
  }
  text += ", " + std::string(attribute_name(symbol.attribute));
  if (symbol.definition) {
    text +=
        "\n\ndefined at " + symbol.definition->file + ":" + std::to_string(symbol.definition->line);
  }
  const std::size_t count = symbol.references.size();
  text += (symbol.definition ? "; " : "\n\n") + std::to_string(count) +
          (count == 1 ? " reference" : " references");
  return text;
}

std::string instruction_text(std::string_view mnemonic, const Instruction& instruction,
                             const ListedLine* listed) {
  std::string text = "**" + std::string(mnemonic) + "**: format " +
                     std::to_string(format_number(instruction.format)) + ", opcode >" +
                     hex_byte(instruction.code);
  if (listed != nullptr && !listed->bytes.empty()) {
    text += "\n\nthis line:";
    if (listed->address) text += " at >" + hex_word(*listed->address);
    text += ",";
    for (const std::uint8_t byte : listed->bytes) text += " " + hex_byte(byte);
  }
  return text;
}

json markdown_hover(const std::string& text, std::uint32_t line, const SourceToken& token) {
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range(line, token.start, token.start + token.length)}};
}

}  // namespace

json hover(const Workspace& workspace, const std::string& path, std::uint32_t line,
           std::uint32_t character) {
  const DocumentFacts document = workspace.document_facts(path);
  if (document.facts == nullptr) return nullptr;
  if (const auto at = workspace.name_at(document, line, character)) {
    if (at->symbol == nullptr) return nullptr;
    return markdown_hover(symbol_text(*at->symbol), line, at->token);
  }
  const std::vector<std::string_view> lines = text_lines(document.text);
  if (line >= lines.size()) return nullptr;
  for (const SourceToken& token : tokenize_line(lines[line])) {
    if (token.kind != TokenKind::Mnemonic || character < token.start ||
        character > token.start + token.length) {
      continue;
    }
    const std::string_view mnemonic = lines[line].substr(token.start, token.length);
    const Instruction* instruction = lookup_mnemonic(padded_name(mnemonic).c_str());
    if (instruction == nullptr) return nullptr;
    const ListedLine* listed = nullptr;
    if (const auto file = document.facts->listing.find(document.name);
        file != document.facts->listing.end()) {
      if (const auto found = file->second.find(line + 1); found != file->second.end()) {
        listed = &found->second;
      }
    }
    return markdown_hover(instruction_text(significant_name(mnemonic), *instruction, listed), line,
                          token);
  }
  return nullptr;
}

}  // namespace kora::lsp
