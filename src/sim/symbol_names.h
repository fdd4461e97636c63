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
  // Reads the file's text; a malformed line is an error, its number in error_line. Of
  // several names at one address the first is shown.
  static std::optional<SymbolNames> parse(std::string_view text, std::size_t& error_line,
                                          std::string& error);

  // The name at the address, or null.
  const std::string* name_at(std::uint16_t address) const;
  std::optional<std::uint16_t> address_of(const std::string& name) const;

 private:
  std::map<std::uint16_t, std::string> names_;
  std::unordered_map<std::string, std::uint16_t> addresses_;
};

// The symbol file at path; an error with its line when it cannot be read or is malformed.
std::optional<SymbolNames> read_symbol_file(FileSystem& files, const std::string& path,
                                            link::Diagnostics& diagnostics);

}  // namespace kora::sim
