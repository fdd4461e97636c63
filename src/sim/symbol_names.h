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

namespace kora::sim {

class SymbolNames {
 public:
  // Reads the file's text; a malformed line is an error "LINE message" in error. Of
  // several names at one address the first is shown.
  static std::optional<SymbolNames> parse(std::string_view text, std::string& error);

  // The name at the address, or null.
  const std::string* name_at(std::uint16_t address) const;
  std::optional<std::uint16_t> address_of(const std::string& name) const;

 private:
  std::map<std::uint16_t, std::string> names_;
  std::unordered_map<std::string, std::uint16_t> addresses_;
};

}  // namespace kora::sim
