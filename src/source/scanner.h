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

// Bytes readable behind the text of every line: the zero byte that ends it and seven
// more, so that a run of characters can be looked at a word at a time.
inline constexpr std::size_t kLinePadding = 8;
inline constexpr char kNoLine[kLinePadding] = {};
// No line: empty, with the padding behind it all the same.
inline constexpr std::string_view kEmptyLine{kNoLine, 0};  // NOLINT(bugprone-string-constructor)

class Scanner {
 public:
  // The line exactly as read (case and tabs kept), without its line end, and followed
  // by kLinePadding readable bytes, the first of them zero; the reader that read it owns
  // the characters.
  std::string_view source_line = kEmptyLine;
  // Position of the next character to take; it stays on the zero byte behind the line
  // once that is taken.
  std::size_t scan_ptr = 0;
  // The character taken last: upper-cased, a tab read as a space, 0 at the end of the line.
  std::uint16_t current_char = 0;

  // Takes the character at scan_ptr into current_char, upper-cased, and advances.
  void next_char() { current_char = scanned_char[take_raw()]; }
  // The same without upper-casing (inside quoted constants).
  void next_raw_char() {
    const std::uint8_t c = take_raw();
    current_char = c == '\t' ? ' ' : c;
  }
  // Takes characters as next_char does while accept(current_char) holds. The scan stays
  // in locals meanwhile: the loops over names, numbers and blanks run here.
  template <typename Accept>
  void next_char_while(Accept accept) {
    const char* line = source_line.data();
    std::size_t at = scan_ptr;
    std::uint16_t c = current_char;
    while (accept(c)) {
      const auto raw = static_cast<std::uint8_t>(line[at]);
      c = scanned_char[raw];
      at += raw != 0;
    }
    current_char = c;
    scan_ptr = at;
  }
  // The characters from current_char on that `accepted` (indexed by the upper-cased
  // character) takes, as far as kRunLimit of them: their number and the characters,
  // packed high first. Looked at all at once: a loop over the characters of names would
  // mispredict its exit at nearly every name, their lengths varying from line to line.
  static constexpr int kRunLimit = 8;
  struct Run {
    std::uint64_t packed = 0;
    int length = 0;
  };
  Run peek_run(const std::array<std::uint8_t, 256>& accepted) const {
    const char* next = source_line.data() + scan_ptr;
    std::uint64_t taking = accepted[current_char & 0xFF] != 0 ? 1 : 0;
    Run run{taking * current_char, static_cast<int>(taking)};
    for (int i = 0; i + 1 < kRunLimit; ++i) {
      const std::uint8_t c = scanned_char[static_cast<std::uint8_t>(next[i])];
      taking &= accepted[c] != 0 ? 1 : 0;
      run.length += static_cast<int>(taking);
      run.packed = taking != 0 ? run.packed << 8 | c : run.packed;
    }
    return run;
  }
  // Takes `count` characters as next_char would.
  void take_run(int count) {
    if (count == 0) return;
    const std::size_t last = scan_ptr + static_cast<std::size_t>(count) - 1;
    const auto c = static_cast<std::uint8_t>(source_line.data()[last]);
    current_char = scanned_char[c];
    scan_ptr = last + (c != 0);
  }
  // The raw character at scan_ptr (tab included) without taking it; 0 behind the line.
  std::uint8_t peek(std::size_t ahead = 0) const {
    const std::size_t at = scan_ptr + ahead;
    return at < source_line.size() ? static_cast<std::uint8_t>(source_line[at]) : 0;
  }
  // True when the raw character `ahead` of scan_ptr ends an operand: a comma, a blank or
  // the line's end.
  bool operand_ends(std::size_t ahead) const {
    const std::uint8_t c = peek(ahead);
    return c <= ' ' || c == ',';
  }
  // The 1-based column of current_char in the line as read (a tab is one column), and the
  // column behind the line once its end has been taken.
  std::uint32_t column() const {
    const std::size_t at = current_char == 0 ? source_line.size() + 1 : scan_ptr;
    return at > UINT32_MAX ? 0 : static_cast<std::uint32_t>(at);
  }
  // Takes the raw character at scan_ptr, tab kept as a tab; current_char is left alone.
  std::uint16_t take_string_char() { return take_raw(); }

 private:
  // The zero byte behind the line ends it, so no position is tested against its length.
  std::uint8_t take_raw() {
    const auto c = static_cast<std::uint8_t>(source_line.data()[scan_ptr]);
    scan_ptr += c != 0;
    return c;
  }
};

}  // namespace kora
