// Value attributes of expressions and the flag bits of symbols share one bit layout:
// a symbol's flags word is handed out as the attribute of the symbol wherever it is used.
#pragma once

#include <cstdint>

namespace kora {

inline constexpr std::uint16_t ATTR_ABSOLUTE = 0x01;
inline constexpr std::uint16_t ATTR_EXTERNAL = 0x02;
inline constexpr std::uint16_t ATTR_DEF = 0x04;  // symbols only
inline constexpr std::uint16_t ATTR_DEFINED = 0x08;
inline constexpr std::uint16_t ATTR_FORWARD = 0x10;
inline constexpr std::uint16_t ATTR_KNOWN = 0x20;  // expressions only
inline constexpr std::uint16_t ATTR_SDEF = 0x40;   // symbols only
// What an expression of constants alone (numbers, characters, registers) evaluates to.
inline constexpr std::uint16_t ATTR_CONSTANT = ATTR_ABSOLUTE | ATTR_DEFINED | ATTR_KNOWN;

// A value with its attributes, as a directive hands it to a label on its line.
struct LabelValue {
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
};

}  // namespace kora
