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
    text += "  " + padded(kind_of(*symbol), 8) + "  " + modules[symbol->module].label() + "\n";
  }
}

// The modules taken from libraries, each with the name it was linked for; nothing when no
// module was.
void library_lines(std::string& text, const std::vector<InputModule>& modules) {
  std::size_t width = 6;
  bool any = false;
  for (const InputModule& input : modules) {
    if (input.pulled_by.empty()) continue;
    width = std::max(width, input.label().size());
    any = true;
  }
  if (!any) return;
  text += "\nLibrary modules\n  " + padded("Module", width) + "  Linked for\n";
  for (const InputModule& input : modules) {
    if (input.pulled_by.empty()) continue;
    text += "  " + padded(input.label(), width) + "  " + objfile::printable(input.pulled_by) + "\n";
  }
}

std::string_view placed_by_text(PlacedBy placed_by) {
  switch (placed_by) {
    case PlacedBy::Address: return "address";
    case PlacedBy::Region: return "region";
    case PlacedBy::Order: break;
  }
  return "order";
}

// Each region's start, end, the bytes that sections take or the image writes in it, the rest,
// and the share used; then each module's section in its region, in address order.
void region_lines(std::string& text, const std::vector<InputModule>& modules, const Layout& layout,
                  const Image& image) {
  std::vector<bool> used(Image::kSize, false);
  for (std::size_t a = 0; a < Image::kSize; ++a)
    used[a] = image.written(static_cast<std::uint16_t>(a));
  for (const InputModule& input : modules) {
    for (std::uint32_t a = input.base;
         a < input.base + std::uint32_t{input.module.relocatable_size}; ++a) {
      used[a] = true;
    }
  }
  std::size_t width = 6;
  for (const Region& region : layout.regions) width = std::max(width, region.name.size());

  text += "\nRegions\n  " + padded("Name", width) + "  Start  End    Used   Free  Used%\n";
  for (const Region& region : layout.regions) {
    const std::size_t size = region.last - region.first + 1u;
    const auto taken = static_cast<std::size_t>(
        std::count(used.begin() + region.first, used.begin() + region.last + 1, true));
    text += "  " + padded(region.name, width) + "  " + hex_word(region.first) + "   " +
            hex_word(region.last) + "  " + right_aligned(std::to_string(taken), 5) + "  " +
            right_aligned(std::to_string(size - taken), 5) + "  " +
            right_aligned(std::to_string(taken * 100 / size) + "%", 5) + "\n";
  }

  std::vector<std::size_t> order(modules.size());
  for (std::size_t m = 0; m < order.size(); ++m) order[m] = m;
  std::stable_sort(order.begin(), order.end(), [&modules](std::size_t a, std::size_t b) {
    return std::pair(modules[a].region, modules[a].base) <
           std::pair(modules[b].region, modules[b].base);
  });
  text += "\nPlacement\n  " + padded("Region", width) + "  Start  End   By       Module\n";
  for (const std::size_t m : order) {
    const InputModule& input = modules[m];
    const std::uint16_t size = input.module.relocatable_size;
    const std::string region = input.region == kNoRegion ? "-" : layout.regions[input.region].name;
    text += "  " + padded(region, width) + "  " + hex_word(input.base) + "   " +
            (size == 0 ? std::string("-   ")
                       : hex_word(static_cast<std::uint16_t>(input.base + size - 1))) +
            "  " + padded(std::string(placed_by_text(input.placed_by)), 7) + "  " + input.label() +
            "\n";
  }
}

}  // namespace

std::string link_map(const std::vector<InputModule>& modules, const Layout& layout,
                     const SymbolTable& symbols, const Image& image) {
  std::string text = "KORA link map\n\nModules\n";
  std::size_t width = 4;
  for (const InputModule& input : modules) width = std::max(width, input.label().size());
  text += "  " + padded("File", width) + "  Identifier  Base  Size  Assembled\n";
  for (const InputModule& input : modules) {
    const objfile::Module& module = input.module;
    text += "  " + padded(input.label(), width) + "  " +
            padded(objfile::printable(module.identifier), 10) + "  " + hex_word(input.base) + "  " +
            hex_word(module.relocatable_size) + "  " + objfile::printable(module.trailer.date) +
            "  " + objfile::printable(module.trailer.time) + "\n";
  }

  library_lines(text, modules);
  region_lines(text, modules, layout, image);

  text += "\nSymbols by name\n";
  symbol_lines(text, symbols.by_name(), modules, true);
  text += "\nSymbols by address\n";
  symbol_lines(text, symbols.by_address(), modules, false);

  text += "\nOccupied addresses\n";
  const std::vector<Image::Range> ranges = image.ranges();
  if (ranges.empty()) text += "  (none)\n";
  for (const Image::Range& range : ranges) {
    text += "  " + hex_word(range.first) + "-" + hex_word(range.last) + "  " +
            modules[range.owner].label() + "\n";
  }
  return text;
}

}  // namespace kora::link
