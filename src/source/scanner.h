// The current source line and the character scanner over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kora {

// What next_char makes of each raw byte: upper-cased, a tab read as a space. One table
// load instead of two tests per character, since every character of a line passes here.
inline constexpr std::array<std::uint8_t, 256> scanned_char = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  table['\t'] = ' ';
  return table;
}();

class Scanner {
 public:
  // The line exactly as read (case and tabs kept), without its line end, and followed
  // by a zero byte; the reader that read it owns the characters.
  std::string_view source_line = "";
  // Position of the next character to take.
  std::size_t scan_ptr = 0;
  // The character taken last: upper-cased, a tab read as a space, 0 at the end of the line.
  std::uint16_t current_char = 0;

  // Takes the character at scan_ptr into current_char, upper-cased, and advances.
  void next_char() { current_char = scanned_char[peek_and_advance()]; }
  // The same without upper-casing (inside quoted constants).
  void next_raw_char() { current_char = take(); }
  // The raw character at scan_ptr (tab included) without taking it; 0 behind the line.
  std::uint8_t peek(std::size_t ahead = 0) const {
    const std::size_t at = scan_ptr + ahead;
    return at < source_line.size() ? static_cast<std::uint8_t>(source_line[at]) : 0;
  }
  // Takes the raw character at scan_ptr, tab kept as a tab; current_char is left alone.
  std::uint16_t take_string_char() { return peek_and_advance(); }

 private:
  std::uint8_t peek_and_advance() {
    const std::uint8_t c = peek();
    ++scan_ptr;
    return c;
  }
  std::uint16_t take() {
    const std::uint8_t c = peek_and_advance();
    return c == '\t' ? ' ' : c;
  }
};

}  // namespace kora
