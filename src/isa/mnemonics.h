// The mnemonic table: every instruction with its code byte and format.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kora {

// The instruction formats, numbered 1 to 8 as the instruction set numbers them. The format
// decides how the operands are read and which instruction forms encode them.
enum class Format : std::uint8_t {
  NoOperand = 1,   // the code byte is the instruction
  SingleRegister,  // one register; PUSH and POP also take ST
  Jump,            // a jump target
  Extended,        // @address, @address(B) or *R n
  TwoOperand,      // a source and a destination A, B or R n
  Movd,            // a 16-bit value or a register into a register pair
  Peripheral,      // a source and a peripheral register (MOVP also the other way)
  Trap,            // a trap number
};
inline constexpr std::size_t kFormatCount = 8;

// The format's number, 1 to 8.
constexpr std::size_t format_number(Format format) { return static_cast<std::size_t>(format); }

// What an instruction mnemonic stands for.
struct Instruction {
  std::uint8_t code = 0;
  Format format = Format::NoOperand;
};

// The instruction a word packs, its code in the low byte and its format in the high one.
// Made as a whole, so that it is stored with one write: stored a byte at a time and read
// back whole, it would stall the read.
constexpr Instruction unpack_instruction(std::uint16_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<std::uint16_t>(word << 8 | word >> 8);
  }
  return std::bit_cast<Instruction>(word);
}

struct Mnemonic {
  char name[7];  // six characters, space padded
  std::uint8_t code;
  Format format;

  constexpr Instruction instruction() const { return {code, format}; }
};

// Six characters of a space-padded name as one integer, the first character highest.
constexpr std::uint64_t pack_mnemonic(const char* name) {
  std::uint64_t key = 0;
  for (int i = 0; i < 6; ++i) key = key << 8 | static_cast<unsigned char>(name[i]);
  return key;
}

// Looks up a six-character, space-padded, upper-case instruction name; null when it names
// no instruction.
const Instruction* lookup_mnemonic(const char* name);
// The same for the name packed as pack_mnemonic packs it; a scanner that builds the key
// while it reads the name saves storing the characters and reloading them as one word.
const Instruction* lookup_packed_mnemonic(std::uint64_t key);

// Every entry of the table, in its stored order.
std::span<const Mnemonic> mnemonic_entries();

}  // namespace kora
