// Upper-case hex digits for the linker's text outputs and messages.
#pragma once

#include <cstdint>
#include <string>

namespace kora::link {

inline void append_hex(std::string& text, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0xF];
}

inline std::string hex2(unsigned value) {
  std::string text;
  append_hex(text, value, 2);
  return text;
}

inline std::string hex4(unsigned value) {
  std::string text;
  append_hex(text, value, 4);
  return text;
}

}  // namespace kora::link
