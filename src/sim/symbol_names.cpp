#include "sim/symbol_names.h"

#include <cctype>

#include "objfile/symbol_file.h"
#include "sim/images.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

// Four hex digits of either case.
std::optional<std::uint16_t> parse_address(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  return parse_digits<std::uint16_t>(text, 16);
}

// The words of a line separated by blanks.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// A name as the assembler reads it: capitals and small letters alike, six characters
// significant.
std::string significant(std::string_view name) {
  std::string key(name.substr(0, 6));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

std::optional<SymbolNames> SymbolNames::parse(std::string_view text, std::size_t& error_line,
                                              std::string& error) {
  SymbolNames names;
  // Its labels are at addresses of the module, not of the image.
  if (text.starts_with(objfile::kSymbolFileHeading)) {
    error_line = 1;
    error = "the assembler's symbol file of one module; give the one kora-link --symbols writes";
    return std::nullopt;
  }
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    const std::optional<std::uint16_t> address = parse_address(words[0]);
    if (words.size() != 3 || !address || words[1].size() != 1 ||
        !std::isalpha(static_cast<unsigned char>(words[1][0]))) {
      error_line = number;
      error = "expected 'ADDRESS KIND NAME', as in 'F000 T MAIN'";
      return std::nullopt;
    }
    const bool global = std::isupper(static_cast<unsigned char>(words[1][0])) != 0;
    const std::string name(words[2]);
    const auto [shown, first_there] = names.names_.try_emplace(*address, Shown{name, global});
    if (!first_there && global && !shown->second.global) shown->second = Shown{name, global};
    const auto [named, first_named] =
        names.addresses_.try_emplace(significant(name), Named{*address, global});
    if (first_named || (named->second.global && !global)) continue;
    if (global && !named->second.global) {
      named->second = Named{*address, global};
    } else if (named->second.address != *address) {
      named->second.ambiguous = true;
    }
  }
  return names;
}

std::optional<SymbolNames> read_symbol_file(FileSystem& files, const std::string& path,
                                            link::Diagnostics& diagnostics) {
  const std::optional<std::string> file = read_input_file(files, path, diagnostics);
  if (!file) return std::nullopt;
  const std::string& text = *file;
  std::size_t line = 0;
  std::string error;
  std::optional<SymbolNames> names = SymbolNames::parse(text, line, error);
  if (!names) diagnostics.error(path, line, error);
  return names;
}

const std::string* SymbolNames::name_at(std::uint16_t address) const {
  const auto found = names_.find(address);
  return found == names_.end() ? nullptr : &found->second.name;
}

SymbolNames::Lookup SymbolNames::address_of(const std::string& name) const {
  const auto found = addresses_.find(significant(name));
  if (found == addresses_.end()) return {};
  if (found->second.ambiguous) return {std::nullopt, true};
  return {found->second.address, false};
}

}  // namespace kora::sim
