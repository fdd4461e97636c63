#include <algorithm>

#include "isa/mnemonics.h"
#include "isa/operand_syntax.h"
#include "lsp/features.h"
#include "source/directives.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::lsp {
namespace {

// The protocol's CompletionItemKind numbers.
constexpr int kKeyword = 14;
constexpr int kVariable = 6;
constexpr int kConstant = 21;
constexpr int kEnumMember = 20;

// The register names offered: ST and the register files' names in full (A and B first).
constexpr int kFileRegisters = 256;
constexpr int kPeripheralRegisters = 256;

// Which field the position is in: 0 the label, 1 the operation, 2 the operands, 3 the
// comment.
int field_at(std::string_view line, std::uint32_t character) {
  const std::string_view before = line.substr(0, std::min<std::size_t>(character, line.size()));
  if (!before.empty() && before.front() == '*') return 3;
  int field = 0;
  bool in_field = !before.empty() && before.front() != ' ' && before.front() != '\t';
  for (std::size_t i = 0; i < before.size(); ++i) {
    const bool blank = before[i] == ' ' || before[i] == '\t';
    if (blank && in_field) in_field = false;
    if (!blank && !in_field) {
      in_field = true;
      ++field;
    }
  }
  if (!in_field && (before.empty() || before.back() == ' ' || before.back() == '\t')) ++field;
  return std::min(field, 3);
}

json item(const std::string& label, int kind, const std::string& detail) {
  return {{"label", label}, {"kind", kind}, {"detail", detail}};
}

}  // namespace

json completion(const Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character) {
  json items = json::array();
  const DocumentFacts document = workspace.document_facts(path);
  std::string text;
  if (const std::string* open = workspace.documents().text(path)) text = *open;
  const std::vector<std::string_view> lines = text_lines(text);
  const std::string_view current = line < lines.size() ? lines[line] : std::string_view();
  const int field = field_at(current, character);
  if (field == 1) {
    for (const Mnemonic& mnemonic : mnemonic_entries()) {
      items.push_back(item(std::string(without_padding(std::string_view(mnemonic.name, 6))),
                           kKeyword,
                           "format " + std::to_string(format_number(mnemonic.format)) +
                               ", opcode >" + hex_byte(mnemonic.code)));
    }
    for (const Directive& directive : directive_entries()) {
      items.push_back(item(std::string(without_padding(std::string_view(directive.name, 6))),
                           kKeyword, "directive"));
    }
  }
  if (field != 2) return items;
  items.push_back(item(STATUS_NAME, kEnumMember, "status register"));
  for (int n = 0; n < kFileRegisters; ++n) {
    items.push_back(item(register_name(static_cast<std::uint8_t>(n)), kEnumMember, "register"));
  }
  for (int n = 0; n < kPeripheralRegisters; ++n) {
    items.push_back(
        item(peripheral_name(static_cast<std::uint8_t>(n)), kEnumMember, "peripheral register"));
  }
  if (document.facts == nullptr) return items;
  for (const AssemblySymbol& symbol : document.facts->symbols) {
    if (symbol.attribute == SymbolAttribute::Undefined) continue;
    const bool located = symbol.attribute != SymbolAttribute::External;
    items.push_back(item(symbol.name, located ? kConstant : kVariable,
                         located ? ">" + hex_word(symbol.value) : "REF"));
  }
  return items;
}

}  // namespace kora::lsp
