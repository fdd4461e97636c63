// The mnemonic table: every instruction with its code byte and format.
#pragma once

#include <cstdint>
#include <span>

namespace kora {

// Statement formats: 1 to 8 are the instruction formats of the encoder.
inline constexpr std::uint16_t FORMAT_NO_OPERATION = 251;
inline constexpr std::uint16_t FORMAT_INVALID = 252;

struct Mnemonic {
  char name[7];  // six characters, space padded
  std::uint8_t code;
  std::uint8_t format;
};

struct MnemonicMatch {
  std::uint16_t statement_format = FORMAT_INVALID;
  std::uint16_t opcode = 0;
};

// Six characters of a space-padded name as one integer, the first character highest.
constexpr std::uint64_t pack_mnemonic(const char* name) {
  std::uint64_t key = 0;
  for (int i = 0; i < 6; ++i) key = key << 8 | static_cast<unsigned char>(name[i]);
  return key;
}

// Looks up a six-character, space-padded, upper-case instruction name.
MnemonicMatch lookup_mnemonic(const char* name);
// The same for the name packed as pack_mnemonic packs it; a scanner that builds the key
// while it reads the name saves storing the characters and reloading them as one word.
MnemonicMatch lookup_packed_mnemonic(std::uint64_t key);

// Every entry of the table, in its stored order.
std::span<const Mnemonic> mnemonic_entries();

}  // namespace kora
