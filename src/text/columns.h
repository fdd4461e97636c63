// Text in fixed-width columns: the names and identifiers of an object file are filled with
// blanks to their width, and the texts of the linker and the object tools line up in columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kora {

// text filled with blanks to width; as it is when it is as wide or wider.
inline std::string padded(std::string_view text, std::size_t width) {
  std::string line(text);
  if (line.size() < width) line.append(width - line.size(), ' ');
  return line;
}

// text behind the blanks that fill it to width (numbers in a column); as it is when it is
// as wide or wider.
inline std::string right_aligned(std::string_view text, std::size_t width) {
  std::string line;
  if (text.size() < width) line.assign(width - text.size(), ' ');
  line += text;
  return line;
}

// text without the blanks that fill it to its width.
inline std::string without_padding(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

}  // namespace kora
