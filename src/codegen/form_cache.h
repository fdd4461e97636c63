// The instruction forms chosen for recent combinations of mnemonic and operand modes.
#pragma once

#include <array>
#include <cstdint>

#include "isa/instruction_forms.h"

namespace kora {

// What select_form and takes_jump_target give for a mnemonic and its operands' modes,
// remembered: a few combinations recur on nearly every line of a program, and searching a
// format's forms costs more than the rest of encoding the instruction.
class FormCache {
 public:
  struct Choice {
    const InstructionForm* form = nullptr;  // null: no form takes the operands
    bool takes_jump_target = false;
  };

  Choice select(Instruction instruction, std::uint16_t first_modes, std::uint16_t second_modes) {
    const auto [code, format] = instruction;
    // The top bit tells a filled entry from an empty one.
    const std::uint64_t key = 1ULL << 63 | std::uint64_t{format_number(format)} << 48 |
                              std::uint64_t{code} << 32 | std::uint64_t{first_modes} << 16 |
                              second_modes;
    // Folded first, so that the mnemonic's bits reach the product's top bits as well.
    const std::uint64_t folded = key ^ key >> 32;
    Entry& entry = entries_[(folded * 0x9E3779B97F4A7C15ULL) >> (64 - kIndexBits)];
    if (entry.key != key) {
      entry = {key,
               {select_form(format, code, first_modes, second_modes),
                kora::takes_jump_target(format, code)}};
    }
    return entry.choice;
  }

 private:
  struct Entry {
    std::uint64_t key = 0;
    Choice choice;
  };
  static constexpr unsigned kIndexBits = 6;
  std::array<Entry, 1 << kIndexBits> entries_{};
};

}  // namespace kora
