#include "isa/mnemonics.h"

#include <array>

#include "isa/packed_name_table.h"

namespace kora {
namespace {

using F = Format;

// Grouped by first letter, the groups in alphabetical order; the order within a group
// is the stored order.
constexpr std::array<Mnemonic, 65> mnemonic_table{{
    {"ADC   ", 0x19, F::TwoOperand},     {"ADD   ", 0x18, F::TwoOperand},
    {"AND   ", 0x13, F::TwoOperand},     {"ANDP  ", 0x83, F::Peripheral},
    {"BR    ", 0x8C, F::Extended},       {"BTJO  ", 0x16, F::TwoOperand},
    {"BTJOP ", 0x86, F::Peripheral},     {"BTJZ  ", 0x17, F::TwoOperand},
    {"BTJZP ", 0x87, F::Peripheral},     {"CALL  ", 0x8E, F::Extended},
    {"CLR   ", 0xB5, F::SingleRegister}, {"CLRC  ", 0xB0, F::NoOperand},
    {"CMP   ", 0x1D, F::TwoOperand},     {"CMPA  ", 0x8D, F::Extended},
    {"DAC   ", 0x1E, F::TwoOperand},     {"DEC   ", 0xB2, F::SingleRegister},
    {"DECD  ", 0xBB, F::SingleRegister}, {"DINT  ", 0x06, F::NoOperand},
    {"DJNZ  ", 0xBA, F::SingleRegister}, {"DSB   ", 0x1F, F::TwoOperand},
    {"EINT  ", 0x05, F::NoOperand},      {"IDLE  ", 0x01, F::NoOperand},
    {"INC   ", 0xB3, F::SingleRegister}, {"INV   ", 0xB4, F::SingleRegister},
    {"JC    ", 0xE3, F::Jump},           {"JEQ   ", 0xE2, F::Jump},
    {"JHS   ", 0xE3, F::Jump},           {"JL    ", 0xE7, F::Jump},
    {"JMP   ", 0xE0, F::Jump},           {"JN    ", 0xE1, F::Jump},
    {"JNC   ", 0xE7, F::Jump},           {"JNE   ", 0xE6, F::Jump},
    {"JNZ   ", 0xE6, F::Jump},           {"JP    ", 0xE4, F::Jump},
    {"JPZ   ", 0xE5, F::Jump},           {"JZ    ", 0xE2, F::Jump},
    {"LDA   ", 0x8A, F::Extended},       {"LDSP  ", 0x0D, F::NoOperand},
    {"MOV   ", 0x12, F::TwoOperand},     {"MOVD  ", 0x88, F::Movd},
    {"MOVP  ", 0x82, F::Peripheral},     {"MPY   ", 0x1C, F::TwoOperand},
    {"NOP   ", 0x00, F::NoOperand},      {"OR    ", 0x14, F::TwoOperand},
    {"ORP   ", 0x84, F::Peripheral},     {"POP   ", 0xB9, F::SingleRegister},
    {"PUSH  ", 0xB8, F::SingleRegister}, {"RETI  ", 0x0B, F::NoOperand},
    {"RETS  ", 0x0A, F::NoOperand},      {"RL    ", 0xBE, F::SingleRegister},
    {"RLC   ", 0xBF, F::SingleRegister}, {"RR    ", 0xBC, F::SingleRegister},
    {"RRC   ", 0xBD, F::SingleRegister}, {"SBB   ", 0x1B, F::TwoOperand},
    {"SETC  ", 0x07, F::NoOperand},      {"STA   ", 0x8B, F::Extended},
    {"STSP  ", 0x09, F::NoOperand},      {"SUB   ", 0x1A, F::TwoOperand},
    {"SWAP  ", 0xB7, F::SingleRegister}, {"TRAP  ", 0xFF, F::Trap},
    {"TSTA  ", 0xB0, F::NoOperand},      {"TSTB  ", 0xC1, F::NoOperand},
    {"XCHB  ", 0xB6, F::SingleRegister}, {"XOR   ", 0x15, F::TwoOperand},
    {"XORP  ", 0x85, F::Peripheral},
}};

// 256 slots, about four times the entries.
constexpr PackedNameTable<Instruction, 256> mnemonic_slots = [] {
  PackedNameTable<Instruction, 256> slots;
  for (const Mnemonic& mnemonic : mnemonic_table) {
    slots.insert(pack_mnemonic(mnemonic.name), mnemonic.instruction());
  }
  return slots;
}();

}  // namespace

const Instruction* lookup_packed_mnemonic(std::uint64_t key) { return mnemonic_slots.find(key); }

const Instruction* lookup_mnemonic(const char* name) {
  return lookup_packed_mnemonic(pack_mnemonic(name));
}

std::span<const Mnemonic> mnemonic_entries() { return mnemonic_table; }

}  // namespace kora
