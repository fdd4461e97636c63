#include "output/symbol_file.h"

#include <vector>

#include "objfile/symbol_file.h"
#include "symbols/attributes.h"
#include "text/columns.h"

namespace kora {

std::string symbol_file_text(const SymbolTable& symbols, std::string_view program_id,
                             std::uint16_t relocatable_size) {
  std::vector<const SymbolNode*> labels;
  symbols.for_each_descending([&labels](const SymbolNode& node) {
    if ((node.flags & ATTR_DEFINED) != 0 && (node.flags & ATTR_EXTERNAL) == 0) {
      labels.push_back(&node);
    }
  });
  std::string text = objfile::symbol_file_heading(relocatable_size, program_id);
  // The walk gives the names in descending order.
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    const SymbolNode& node = **it;
    const std::string_view name(node.name, static_cast<std::size_t>(SymbolTable::symbol_length));
    text += objfile::symbol_file_line(node.value, (node.flags & ATTR_ABSOLUTE) != 0,
                                      without_padding(name));
  }
  return text;
}

}  // namespace kora
