// The addressing-mode bits of an operand, as the encoder classifies it, and the operand
// as the encoder read it.
#pragma once

#include <cstdint>

namespace kora {

// Addressing-mode bits of the operand being encoded.
inline constexpr std::uint16_t MODE_REGISTER = 0x01;
inline constexpr std::uint16_t MODE_PERIPHERAL = 0x02;
inline constexpr std::uint16_t MODE_A = 0x04;
inline constexpr std::uint16_t MODE_B = 0x08;
inline constexpr std::uint16_t MODE_IMMEDIATE = 0x10;
inline constexpr std::uint16_t MODE_REGISTER_FORM = 0x20;
// A failed classification sets every class bit, so the operand passes every class test
// and the first form of its format that takes it decides its (fixed) encoding.
inline constexpr std::uint16_t MODE_FAILED = 0x0F;

// An operand as the encoder read it: the mode bits that select the instruction's form, and
// the value (with its attributes, for a word) that the operand's bytes come from.
struct EncodedOperand {
  std::uint16_t modes = 0;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
};

}  // namespace kora
