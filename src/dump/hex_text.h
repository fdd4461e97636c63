// Upper-case hexadecimal numbers as strings, for the texts of the object tools.
#pragma once

#include <cstdint>
#include <string>

namespace kora::dump {

inline std::string hex_digits(unsigned value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
  }
  return text;
}

inline std::string hex_byte(unsigned value) { return hex_digits(value & 0xFF, 2); }
inline std::string hex_word(std::uint16_t value) { return hex_digits(value, 4); }

// Two digits when the value fits a byte, else four.
inline std::string hex_short(std::uint16_t value) {
  return value <= 0xFF ? hex_byte(value) : hex_word(value);
}

}  // namespace kora::dump
