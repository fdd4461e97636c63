// Hexadecimal numbers as the programs write and read them: upper-case digits, high digit
// first, as many as the field has (two for a byte, four for a word). The writers of the
// object file and the listing put digits straight into their buffers; the texts of the
// linker and the object tools append them to strings.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace kora {

constexpr char hex_digit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

// The two digits of every byte, high first: a byte is put with one two-byte copy, as the
// listing's byte columns and the object file's code fields put one for every byte.
inline constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (unsigned v = 0; v < pairs.size(); ++v) {
    pairs[v] = {hex_digit(v >> 4), hex_digit(v)};
  }
  return pairs;
}();

// The two digits of the low 8 bits of v; returns the position behind them.
inline char* put_hex_byte(char* out, unsigned v) {
  std::memcpy(out, kHexPairs[v & 0xFF].data(), 2);
  return out + 2;
}

inline char* put_hex_word(char* out, std::uint16_t v) {
  return put_hex_byte(put_hex_byte(out, v >> 8), v);
}

// The low `digits` hex digits of value.
inline void append_hex(std::string& text, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += hex_digit(value >> shift);
}

inline std::string hex_byte(unsigned value) {
  std::string text;
  append_hex(text, value, 2);
  return text;
}

inline std::string hex_word(unsigned value) {
  std::string text;
  append_hex(text, value, 4);
  return text;
}

inline bool is_upper_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The value of every character of text read in the radix (16 takes digits of either case),
// or nullopt when text is empty, holds another character or the value does not fit.
template <typename Number>
std::optional<Number> parse_digits(std::string_view text, int radix) {
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, radix);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The value of the first four hex digits of digits (all of them when there are fewer), which
// the caller has checked: the fields of an object file.
inline std::uint16_t hex_word_value(std::string_view digits) {
  return parse_digits<std::uint16_t>(digits.substr(0, 4), 16).value_or(0);
}

}  // namespace kora
