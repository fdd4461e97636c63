#include "link/map_file.h"

#include <algorithm>

#include "objfile/format.h"
#include "objfile/printable.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::link {
namespace {

std::string kind_of(const GlobalSymbol& symbol) {
  return std::string(symbol.secondary ? "SDEF" : "DEF") + (symbol.absolute ? " abs" : " rel");
}

void symbol_lines(std::string& text, const std::vector<const GlobalSymbol*>& symbols,
                  const std::vector<InputModule>& modules, bool name_first) {
  text +=
      name_first ? "  Name    Value  Kind      Module\n" : "  Value  Name    Kind      Module\n";
  if (symbols.empty()) text += "  (none)\n";
  for (const GlobalSymbol* symbol : symbols) {
    const std::string name = padded(objfile::printable(symbol->name), objfile::kNameLength);
    const std::string value = hex_word(symbol->value);
    text += "  " + (name_first ? name + "  " + value + " " : value + "   " + name);
    text += "  " + padded(kind_of(*symbol), 8) + "  " + modules[symbol->module].path + "\n";
  }
}

}  // namespace

std::string link_map(const std::vector<InputModule>& modules, const SymbolTable& symbols,
                     const Image& image) {
  std::string text = "KORA link map\n\nModules\n";
  std::size_t width = 4;
  for (const InputModule& input : modules) width = std::max(width, input.path.size());
  text += "  " + padded("File", width) + "  Identifier  Base  Size  Assembled\n";
  for (const InputModule& input : modules) {
    const objfile::Module& module = input.module;
    text += "  " + padded(input.path, width) + "  " +
            padded(objfile::printable(module.identifier), 10) + "  " + hex_word(input.base) + "  " +
            hex_word(module.relocatable_size) + "  " + objfile::printable(module.trailer.date) +
            "  " + objfile::printable(module.trailer.time) + "\n";
  }

  text += "\nSymbols by name\n";
  symbol_lines(text, symbols.by_name(), modules, true);
  text += "\nSymbols by address\n";
  symbol_lines(text, symbols.by_address(), modules, false);

  text += "\nOccupied addresses\n";
  const std::vector<Image::Range> ranges = image.ranges();
  if (ranges.empty()) text += "  (none)\n";
  for (const Image::Range& range : ranges) {
    text += "  " + hex_word(range.first) + "-" + hex_word(range.last) + "  " +
            modules[range.owner].path + "\n";
  }
  return text;
}

}  // namespace kora::link
