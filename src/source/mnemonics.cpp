#include "source/mnemonics.h"

#include <array>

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

// Fibonacci hashing of the packed name into 256 slots, three times the entries, so that a
// lookup, found or not, mostly ends at its first slot instead of walking a letter's group.
constexpr std::size_t kSlotCount = 256;
constexpr std::size_t home_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 56);
}

// The entry's code byte and format stand in the slot itself: a lookup loads one slot.
struct MnemonicSlot {
  std::uint64_t key = 0;
  std::uint8_t code = 0;
  std::uint8_t format = 0;
  bool filled = false;
};

// Open addressing, filled when compiling.
constexpr std::array<MnemonicSlot, kSlotCount> mnemonic_slots = [] {
  std::array<MnemonicSlot, kSlotCount> slots{};
  for (std::size_t i = 0; i < mnemonic_table.size(); ++i) {
    const std::uint64_t key = pack_mnemonic(mnemonic_table[i].name);
    std::size_t slot = home_slot(key);
    while (slots[slot].filled) slot = (slot + 1) % kSlotCount;
    slots[slot] = {key, mnemonic_table[i].code, mnemonic_table[i].format, true};
  }
  return slots;
}();

}  // namespace

MnemonicMatch lookup_packed_mnemonic(std::uint64_t key) {
  MnemonicMatch match;
  for (std::size_t slot = home_slot(key);; slot = (slot + 1) % kSlotCount) {
    const MnemonicSlot& candidate = mnemonic_slots[slot];
    if (!candidate.filled) return match;
    if (candidate.key == key) {
      match.opcode = candidate.code;
      match.statement_format = candidate.format;
      return match;
    }
  }
}

MnemonicMatch lookup_mnemonic(const char* name) {
  return lookup_packed_mnemonic(pack_mnemonic(name));
}

std::span<const Mnemonic> mnemonic_entries() { return mnemonic_table; }

}  // namespace kora
