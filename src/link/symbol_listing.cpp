#include "link/symbol_listing.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "link/options.h"
#include "objfile/printable.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::link {
namespace {

// The labels of the largest module an assembly can make fit many times over.
constexpr std::size_t kLargestSymbolFile = 1 << 24;

struct Entry {
  std::uint16_t address = 0;
  char kind = 'T';
  std::string name;
};

}  // namespace

std::vector<std::vector<objfile::Label>> read_module_labels(const std::vector<InputModule>& modules,
                                                            FileSystem& files,
                                                            Diagnostics& diagnostics) {
  std::vector<std::vector<objfile::Label>> labels(modules.size());
  for (std::size_t m = 0; m < modules.size(); ++m) {
    const InputModule& input = modules[m];
    if (!input.member.empty()) continue;
    const std::string path = objfile::symbol_file_path(input.path);
    // A module assembled without --symbols has none: its local labels are left out.
    if (!files.exists(path)) continue;
    std::string text;
    std::string reason;
    if (!read_whole_file(files, path, kLargestSymbolFile, text, reason)) {
      diagnostics.error(path, 0, "cannot open: " + reason);
      continue;
    }
    objfile::Problem problem;
    std::optional<objfile::SymbolFile> file = objfile::read_symbol_file(text, problem);
    if (!file) {
      diagnostics.error(path, problem.line, problem.message);
      continue;
    }
    const objfile::Module& module = input.module;
    if (file->identifier != module.identifier ||
        file->relocatable_size != module.relocatable_size) {
      diagnostics.error(path, 1,
                        "does not belong to " + input.path + ": it is of " +
                            quoted(objfile::printable(without_padding(file->identifier))) +
                            ", size >" + hex_word(file->relocatable_size) + "; the module is " +
                            quoted(objfile::printable(without_padding(module.identifier))) +
                            ", size >" + hex_word(module.relocatable_size));
      continue;
    }
    labels[m] = std::move(file->labels);
  }
  return labels;
}

std::string symbol_listing(const std::vector<InputModule>& modules, const SymbolTable& symbols,
                           const std::vector<std::vector<objfile::Label>>& labels) {
  std::vector<Entry> entries;
  for (const GlobalSymbol* symbol : symbols.by_name()) {
    entries.push_back({symbol->value, symbol->absolute ? 'A' : 'T', symbol->name});
  }
  for (std::size_t m = 0; m < modules.size(); ++m) {
    // A DEF or SDEF name of the module is listed as a global symbol, or yielded to one.
    std::unordered_set<std::string_view> declared;
    for (const objfile::Definition& definition : modules[m].module.definitions) {
      declared.insert(definition.name);
    }
    for (const objfile::Label& label : labels[m]) {
      if (declared.contains(label.name)) continue;
      const auto address =
          label.absolute ? label.value : static_cast<std::uint16_t>(label.value + modules[m].base);
      entries.push_back({address, label.absolute ? 'a' : 't', label.name});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.address, a.name) < std::tie(b.address, b.name);
  });
  std::string text;
  for (const Entry& entry : entries) {
    text +=
        hex_word(entry.address) + " " + entry.kind + " " + objfile::printable(entry.name) + "\n";
  }
  return text;
}

}  // namespace kora::link
