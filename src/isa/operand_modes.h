// The addressing-mode bits of an operand: what the encoder finds an operand to be, and what
// each operand of an instruction form accepts. All the bits share one word.
#pragma once

#include <cstdint>

#include "isa/operand_syntax.h"

namespace kora {

// The classes of a value read as an operand.
inline constexpr std::uint16_t MODE_REGISTER = 0x01;
inline constexpr std::uint16_t MODE_PERIPHERAL = 0x02;
inline constexpr std::uint16_t MODE_A = 0x04;
inline constexpr std::uint16_t MODE_B = 0x08;
inline constexpr std::uint16_t MODE_IMMEDIATE = 0x10;
// The operand stands where a register form is allowed: an @ before it is skipped.
inline constexpr std::uint16_t MODE_REGISTER_FORM = 0x20;
// A failed classification sets every class bit, so the operand passes every class test
// and the first form of its format that takes it decides its (fixed) encoding.
inline constexpr std::uint16_t MODE_FAILED = 0x0F;

// Operands told apart by their syntax (a mark, a suffix, a name) rather than by classifying
// a value; above the classification bits.
inline constexpr std::uint16_t MODE_STATUS = 0x0100;
inline constexpr std::uint16_t MODE_IMMEDIATE_WORD = 0x0200;
inline constexpr std::uint16_t MODE_INDEXED_IMMEDIATE_WORD = 0x0400;
inline constexpr std::uint16_t MODE_DIRECT = 0x0800;
inline constexpr std::uint16_t MODE_INDEXED = 0x1000;
inline constexpr std::uint16_t MODE_INDIRECT = 0x2000;
inline constexpr std::uint16_t MODE_TRAP_NUMBER = 0x4000;
inline constexpr std::uint16_t MODE_TARGET = 0x8000;

// The modes of a register by its number: A is R0, B is R1.
constexpr std::uint16_t register_modes(std::uint8_t number) {
  return static_cast<std::uint16_t>(MODE_REGISTER | (number == REGISTER_A ? MODE_A : 0) |
                                    (number == REGISTER_B ? MODE_B : 0));
}

}  // namespace kora
