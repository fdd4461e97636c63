// Names of addresses from a symbol file in the form the linker writes: one symbol a line,
// its address in four hex digits, a one-letter kind and the name ("F000 T MAIN").
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "link/diagnostics.h"
#include "platform/platform.h"

namespace kora::sim {

class SymbolNames {
 public:
  // Reads the file's text; a malformed line is an error, its number in error_line. A kind
  // in capitals marks a global symbol, a small letter a module's own label ("F002 t LOOP").
  static std::optional<SymbolNames> parse(std::string_view text, std::size_t& error_line,
                                          std::string& error);

  // The name shown for an address: the first global symbol there, else the first label;
  // null for none.
  const std::string* name_at(std::uint16_t address) const;

  struct Lookup {
    std::optional<std::uint16_t> address;  // nullopt for an unknown or ambiguous name
    bool ambiguous = false;                // labels of two modules, at different addresses
  };
  // The name read as the assembler reads it (either case, six characters significant); a
  // global symbol goes before a module's own label of the same name, as the linker resolves
  // a reference to it.
  Lookup address_of(const std::string& name) const;

 private:
  struct Named {
    std::uint16_t address = 0;
    bool global = false;
    bool ambiguous = false;
  };
  struct Shown {
    std::string name;
    bool global = false;
  };
  std::map<std::uint16_t, Shown> names_;
  std::unordered_map<std::string, Named> addresses_;
};

// The symbol file at path; an error with its line when it cannot be read or is malformed.
std::optional<SymbolNames> read_symbol_file(FileSystem& files, const std::string& path,
                                            link::Diagnostics& diagnostics);

}  // namespace kora::sim
