#include "source/mnemonics.h"

#include <array>

#include "source/packed_name_table.h"

namespace kora {
namespace {

// Grouped by first letter, the groups in alphabetical order; the order within a group
// is the stored order.
constexpr std::array<Mnemonic, 65> mnemonic_table{{
    {"ADC   ", 0x19, 5}, {"ADD   ", 0x18, 5}, {"AND   ", 0x13, 5}, {"ANDP  ", 0x83, 7},
    {"BR    ", 0x8C, 4}, {"BTJO  ", 0x16, 5}, {"BTJOP ", 0x86, 7}, {"BTJZ  ", 0x17, 5},
    {"BTJZP ", 0x87, 7}, {"CALL  ", 0x8E, 4}, {"CLR   ", 0xB5, 2}, {"CLRC  ", 0xB0, 1},
    {"CMP   ", 0x1D, 5}, {"CMPA  ", 0x8D, 4}, {"DAC   ", 0x1E, 5}, {"DEC   ", 0xB2, 2},
    {"DECD  ", 0xBB, 2}, {"DINT  ", 0x06, 1}, {"DJNZ  ", 0xBA, 2}, {"DSB   ", 0x1F, 5},
    {"EINT  ", 0x05, 1}, {"IDLE  ", 0x01, 1}, {"INC   ", 0xB3, 2}, {"INV   ", 0xB4, 2},
    {"JC    ", 0xE3, 3}, {"JEQ   ", 0xE2, 3}, {"JHS   ", 0xE3, 3}, {"JL    ", 0xE7, 3},
    {"JMP   ", 0xE0, 3}, {"JN    ", 0xE1, 3}, {"JNC   ", 0xE7, 3}, {"JNE   ", 0xE6, 3},
    {"JNZ   ", 0xE6, 3}, {"JP    ", 0xE4, 3}, {"JPZ   ", 0xE5, 3}, {"JZ    ", 0xE2, 3},
    {"LDA   ", 0x8A, 4}, {"LDSP  ", 0x0D, 1}, {"MOV   ", 0x12, 5}, {"MOVD  ", 0x88, 6},
    {"MOVP  ", 0x82, 7}, {"MPY   ", 0x1C, 5}, {"NOP   ", 0x00, 1}, {"OR    ", 0x14, 5},
    {"ORP   ", 0x84, 7}, {"POP   ", 0xB9, 2}, {"PUSH  ", 0xB8, 2}, {"RETI  ", 0x0B, 1},
    {"RETS  ", 0x0A, 1}, {"RL    ", 0xBE, 2}, {"RLC   ", 0xBF, 2}, {"RR    ", 0xBC, 2},
    {"RRC   ", 0xBD, 2}, {"SBB   ", 0x1B, 5}, {"SETC  ", 0x07, 1}, {"STA   ", 0x8B, 4},
    {"STSP  ", 0x09, 1}, {"SUB   ", 0x1A, 5}, {"SWAP  ", 0xB7, 2}, {"TRAP  ", 0xFF, 8},
    {"TSTA  ", 0xB0, 1}, {"TSTB  ", 0xC1, 1}, {"XCHB  ", 0xB6, 2}, {"XOR   ", 0x15, 5},
    {"XORP  ", 0x85, 7},
}};

struct CodeAndFormat {
  std::uint8_t code = 0;
  std::uint8_t format = 0;
};

// 256 slots, about four times the entries.
constexpr PackedNameTable<CodeAndFormat, 256> mnemonic_slots = [] {
  PackedNameTable<CodeAndFormat, 256> slots;
  for (const Mnemonic& mnemonic : mnemonic_table) {
    slots.insert(pack_mnemonic(mnemonic.name), {mnemonic.code, mnemonic.format});
  }
  return slots;
}();

}  // namespace

MnemonicMatch lookup_packed_mnemonic(std::uint64_t key) {
  const CodeAndFormat* found = mnemonic_slots.find(key);
  if (found == nullptr) return {};
  return {found->format, found->code};
}

MnemonicMatch lookup_mnemonic(const char* name) {
  return lookup_packed_mnemonic(pack_mnemonic(name));
}

std::span<const Mnemonic> mnemonic_entries() { return mnemonic_table; }

}  // namespace kora
