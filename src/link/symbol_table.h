// The global symbol table: every module's definitions at their final values, and the
// external references of every module resolved against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "link/diagnostics.h"
#include "link/input.h"

namespace kora::link {

struct GlobalSymbol {
  std::string name;
  std::uint16_t value = 0;  // final: a relocatable definition plus its module's base
  std::size_t module = 0;   // index of the defining module
  bool absolute = false;
  bool secondary = false;
  std::size_t line = 0;  // record of the definition
};

class SymbolTable {
 public:
  // A name defined twice is an error naming both modules. A secondary definition yields to
  // a definition of the same name, and of secondary definitions the first module's wins.
  static SymbolTable build(const std::vector<InputModule>& modules, Diagnostics& diagnostics);

  const GlobalSymbol* find(const std::string& name) const;
  std::vector<const GlobalSymbol*> by_name() const;
  std::vector<const GlobalSymbol*> by_address() const;  // ties by name

 private:
  std::vector<GlobalSymbol> symbols_;
  std::unordered_map<std::string, std::size_t> index_;
};

// For each module, the address of each of its external references by REF number. Every
// name that no module defines is reported once, with all the modules that refer to it.
std::vector<std::vector<std::uint16_t>> resolve_references(const std::vector<InputModule>& modules,
                                                           const SymbolTable& symbols,
                                                           Diagnostics& diagnostics);

}  // namespace kora::link
