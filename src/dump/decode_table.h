// Opcode to instruction, built from the mnemonic table and the instruction forms: every
// form of every instruction mnemonic contributes the opcodes it encodes to.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "isa/instruction_forms.h"
#include "isa/mnemonics.h"

namespace kora::dump {

struct Decoding {
  const Mnemonic* mnemonic = nullptr;  // null for an opcode no instruction has
  const InstructionForm* form = nullptr;
  std::uint8_t trap_number = 0;  // for OPCODE_COUNT_DOWN forms

  int length() const { return form_length(*form, mnemonic->code); }
};

class DecodeTable {
 public:
  // Synonyms share their opcodes; the one stored first in the mnemonic table names them.
  DecodeTable();
  static const DecodeTable& instance();

  const Decoding& operator[](std::uint8_t opcode) const { return entries_[opcode]; }

 private:
  std::array<Decoding, 256> entries_{};
};

// The mnemonic's name without its padding.
std::string mnemonic_name(const Mnemonic& mnemonic);

}  // namespace kora::dump
