#include "source/mnemonics.h"

#include <array>
#include <cstring>

namespace kora {
namespace {

constexpr std::uint8_t D = static_cast<std::uint8_t>(FORMAT_DIRECTIVE);

// Grouped by first letter, the groups in alphabetical order; the order within a group
// is the stored order.
constexpr std::array<Mnemonic, 89> mnemonic_table{{
    {"ADC   ", 0x19, 5}, {"ADD   ", 0x18, 5}, {"AND   ", 0x13, 5}, {"ANDP  ", 0x83, 7},
    {"AORG  ", 0, D},    {"BR    ", 0x8C, 4}, {"BTJO  ", 0x16, 5}, {"BTJOP ", 0x86, 7},
    {"BTJZ  ", 0x17, 5}, {"BTJZP ", 0x87, 7}, {"BES   ", 3, D},    {"BSS   ", 4, D},
    {"BYTE  ", 8, D},    {"CALL  ", 0x8E, 4}, {"CLR   ", 0xB5, 2}, {"CLRC  ", 0xB0, 1},
    {"CMP   ", 0x1D, 5}, {"CMPA  ", 0x8D, 4}, {"COPY  ", 17, D},   {"DAC   ", 0x1E, 5},
    {"DATA  ", 9, D},    {"DEC   ", 0xB2, 2}, {"DECD  ", 0xBB, 2}, {"DINT  ", 0x06, 1},
    {"DJNZ  ", 0xBA, 2}, {"DSB   ", 0x1F, 5}, {"DEF   ", 13, D},   {"DORG  ", 1, D},
    {"EQU   ", 12, D},   {"EINT  ", 0x05, 1}, {"EVEN  ", 5, D},    {"END   ", 16, D},
    {"IDLE  ", 0x01, 1}, {"INC   ", 0xB3, 2}, {"INV   ", 0xB4, 2}, {"IDT   ", 18, D},
    {"JC    ", 0xE3, 3}, {"JEQ   ", 0xE2, 3}, {"JHS   ", 0xE3, 3}, {"JL    ", 0xE7, 3},
    {"JMP   ", 0xE0, 3}, {"JN    ", 0xE1, 3}, {"JNC   ", 0xE7, 3}, {"JNE   ", 0xE6, 3},
    {"JNZ   ", 0xE6, 3}, {"JP    ", 0xE4, 3}, {"JPZ   ", 0xE5, 3}, {"JZ    ", 0xE2, 3},
    {"LDA   ", 0x8A, 4}, {"LDSP  ", 0x0D, 1}, {"LIST  ", 21, D},   {"MOV   ", 0x12, 5},
    {"MOVD  ", 0x88, 6}, {"MOVP  ", 0x82, 7}, {"MPY   ", 0x1C, 5}, {"NOP   ", 0x00, 1},
    {"OR    ", 0x14, 5}, {"ORP   ", 0x84, 7}, {"OPTION", 19, D},   {"POP   ", 0xB9, 2},
    {"PUSH  ", 0xB8, 2}, {"PAGE  ", 23, D},   {"RETI  ", 0x0B, 1}, {"RETS  ", 0x0A, 1},
    {"RL    ", 0xBE, 2}, {"RLC   ", 0xBF, 2}, {"RBYTE ", 10, D},   {"RDATA ", 11, D},
    {"RORG  ", 2, D},    {"RTEXT ", 6, D},    {"REF   ", 15, D},   {"RR    ", 0xBC, 2},
    {"RRC   ", 0xBD, 2}, {"SBB   ", 0x1B, 5}, {"SETC  ", 0x07, 1}, {"STA   ", 0x8B, 4},
    {"STSP  ", 0x09, 1}, {"SUB   ", 0x1A, 5}, {"SWAP  ", 0xB7, 2}, {"SDEF  ", 14, D},
    {"TRAP  ", 0xFF, 8}, {"TSTA  ", 0xB0, 1}, {"TSTB  ", 0xC1, 1}, {"TEXT  ", 7, D},
    {"TITL  ", 20, D},   {"UNL   ", 22, D},   {"XCHB  ", 0xB6, 2}, {"XOR   ", 0x15, 5},
    {"XORP  ", 0x85, 7},
}};

constexpr std::int8_t NONE = -1;
// Position of the first entry of each letter A to Z.
constexpr std::array<std::int8_t, 26> mnemonic_index{0,  5,    13, 19,   28,   NONE, NONE, NONE, 32,
                                                     36, NONE, 48, 51,   55,   56,   59,   NONE, 62,
                                                     73, 80,   85, NONE, NONE, 86,   NONE, NONE};

}  // namespace

MnemonicMatch lookup_mnemonic(const char* name) {
  MnemonicMatch match;
  if (name[0] < 'A' || name[0] > 'Z') return match;
  const int first = mnemonic_index[static_cast<std::size_t>(name[0] - 'A')];
  if (first == NONE) return match;
  for (std::size_t i = static_cast<std::size_t>(first);
       i < mnemonic_table.size() && mnemonic_table[i].name[0] == name[0]; ++i) {
    if (std::memcmp(mnemonic_table[i].name, name, 6) == 0) {
      match.opcode = mnemonic_table[i].code;
      match.statement_format = mnemonic_table[i].format;
      return match;
    }
  }
  return match;
}

std::span<const Mnemonic> mnemonic_entries() { return mnemonic_table; }

}  // namespace kora
