#include "link/symbol_table.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

#include "objfile/printable.h"

namespace kora::link {
namespace {

std::string where(const InputModule& module, std::size_t line) {
  return module.path + ":" + std::to_string(line);
}

}  // namespace

SymbolTable SymbolTable::build(const std::vector<InputModule>& modules, Diagnostics& diagnostics) {
  SymbolTable table;
  RepeatedErrors duplicates(diagnostics, "duplicate definition", "duplicate definitions");
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const InputModule& input = modules[m];
    for (const objfile::Definition& definition : input.module.definitions) {
      GlobalSymbol symbol{definition.name,
                          definition.absolute
                              ? definition.value
                              : static_cast<std::uint16_t>(definition.value + input.base),
                          m,
                          definition.absolute,
                          definition.secondary,
                          definition.line};
      const auto found = table.index_.find(definition.name);
      if (found == table.index_.end()) {
        table.index_.emplace(definition.name, table.symbols_.size());
        table.symbols_.push_back(std::move(symbol));
        continue;
      }
      GlobalSymbol& held = table.symbols_[found->second];
      if (definition.secondary) continue;  // an earlier definition of either kind stands
      if (held.secondary) {
        held = std::move(symbol);
        continue;
      }
      duplicates.error(input.path, definition.line,
                       "duplicate definition of " + objfile::printable(definition.name) +
                           " (also defined in " + where(modules[held.module], held.line) + ")");
    }
  }
  duplicates.finish();
  return table;
}

const GlobalSymbol* SymbolTable::find(const std::string& name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &symbols_[found->second];
}

std::vector<const GlobalSymbol*> SymbolTable::by_name() const {
  std::vector<const GlobalSymbol*> sorted;
  sorted.reserve(symbols_.size());
  for (const GlobalSymbol& symbol : symbols_) sorted.push_back(&symbol);
  std::sort(sorted.begin(), sorted.end(),
            [](const GlobalSymbol* a, const GlobalSymbol* b) { return a->name < b->name; });
  return sorted;
}

std::vector<const GlobalSymbol*> SymbolTable::by_address() const {
  std::vector<const GlobalSymbol*> sorted = by_name();
  std::stable_sort(sorted.begin(), sorted.end(), [](const GlobalSymbol* a, const GlobalSymbol* b) {
    return a->value < b->value;
  });
  return sorted;
}

std::vector<std::vector<std::uint16_t>> resolve_references(const std::vector<InputModule>& modules,
                                                           const SymbolTable& symbols,
                                                           Diagnostics& diagnostics) {
  std::vector<std::vector<std::uint16_t>> addresses(modules.size());
  std::map<std::string, std::vector<std::size_t>> unresolved;  // name: referring modules
  // A file given again refers to the same names: it is listed once.
  std::unordered_set<std::string_view> listed;
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const bool first_time = listed.insert(modules[m].path).second;
    for (const std::string& name : modules[m].module.references) {
      const GlobalSymbol* symbol = symbols.find(name);
      addresses[m].push_back(symbol != nullptr ? symbol->value : 0);
      if (symbol != nullptr || !first_time) continue;
      std::vector<std::size_t>& referrers = unresolved[name];
      if (referrers.empty() || referrers.back() != m) referrers.push_back(m);
    }
  }
  RepeatedErrors errors(diagnostics, "unresolved reference", "unresolved references");
  for (const auto& [name, referrers] : unresolved) {
    std::string list;
    for (const std::size_t m : referrers) {
      if (!list.empty()) list += ", ";
      list += modules[m].path;
    }
    errors.error("unresolved reference to " + objfile::printable(name) + " from " + list);
  }
  errors.finish();
  return addresses;
}

}  // namespace kora::link
