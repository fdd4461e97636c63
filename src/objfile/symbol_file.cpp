#include "objfile/symbol_file.h"

#include <algorithm>

#include "objfile/format.h"

namespace kora::objfile {
namespace {

bool is_word(std::string_view text) {
  return text.size() == kWordDigits && std::ranges::all_of(text, is_upper_hex_digit);
}

bool is_label_name(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || c == '$'; };
  return !name.empty() && name.size() <= kNameLength && letter(name.front()) &&
         std::ranges::all_of(name, [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

std::optional<SymbolFile> read_symbol_file(std::string_view text, Problem& problem) {
  SymbolFile file;
  std::size_t line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    const std::string_view row = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line == 1) {
      const std::size_t size_at = kSymbolFileHeading.size();
      if (!row.starts_with(kSymbolFileHeading) ||
          row.size() != size_at + kWordDigits + 1 + kIdentifierLength ||
          !is_word(row.substr(size_at, kWordDigits)) || row[size_at + kWordDigits] != ' ') {
        problem = {line, "not a symbol file: the first line is not 'KORA SYMBOLS SIZE IDENT'"};
        return std::nullopt;
      }
      file.relocatable_size = hex_word_value(row.substr(size_at));
      file.identifier = row.substr(size_at + kWordDigits + 1);
      continue;
    }
    const bool kind_known =
        row.size() > 7 && (row[5] == kAbsoluteLabel || row[5] == kRelocatableLabel);
    if (!kind_known || !is_word(row.substr(0, kWordDigits)) || row[4] != ' ' || row[6] != ' ' ||
        !is_label_name(row.substr(7))) {
      problem = {line, "not a label line 'VALUE A|R NAME'"};
      return std::nullopt;
    }
    file.labels.push_back(
        {std::string(row.substr(7)), hex_word_value(row), row[5] == kAbsoluteLabel, line});
  }
  if (line == 0) {
    problem = {0, "empty symbol file"};
    return std::nullopt;
  }
  return file;
}

std::string symbol_file_path(std::string_view object_path) {
  const std::size_t slash = object_path.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = object_path.rfind('.');
  const std::size_t stem_end =
      dot == std::string_view::npos || dot < name_start ? object_path.size() : dot;
  return std::string(object_path.substr(0, stem_end)) + std::string(kSymbolFileExtension);
}

}  // namespace kora::objfile
