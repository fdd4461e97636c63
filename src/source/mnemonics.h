// The mnemonic table: every instruction and directive with its code byte and format.
#pragma once

#include <cstdint>
#include <span>

namespace kora {

// Statement formats: 1 to 8 are the instruction formats of the encoder.
inline constexpr std::uint16_t FORMAT_DIRECTIVE = 250;
inline constexpr std::uint16_t FORMAT_NO_OPERATION = 251;
inline constexpr std::uint16_t FORMAT_INVALID = 252;

// Directive numbers, the code bytes of the directive entries.
enum DirectiveNumber : std::uint16_t {
  DIR_AORG = 0,
  DIR_DORG,
  DIR_RORG,
  DIR_BES,
  DIR_BSS,
  DIR_EVEN,
  DIR_RTEXT,
  DIR_TEXT,
  DIR_BYTE,
  DIR_DATA,
  DIR_RBYTE,
  DIR_RDATA,
  DIR_EQU,
  DIR_DEF,
  DIR_SDEF,
  DIR_REF,
  DIR_END,
  DIR_COPY,
  DIR_IDT,
  DIR_OPTION,
  DIR_TITL,
  DIR_LIST,
  DIR_UNL,
  DIR_PAGE,
};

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

// Looks up a six-character, space-padded, upper-case operation name.
MnemonicMatch lookup_mnemonic(const char* name);
// The same for the name packed as pack_mnemonic packs it; a scanner that builds the key
// while it reads the name saves storing the characters and reloading them as one word.
MnemonicMatch lookup_packed_mnemonic(std::uint64_t key);

// Every entry of the table, in its stored order.
std::span<const Mnemonic> mnemonic_entries();

}  // namespace kora
