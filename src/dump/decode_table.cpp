#include "dump/decode_table.h"

#include "text/columns.h"

namespace kora::dump {

DecodeTable::DecodeTable() {
  for (const Mnemonic& mnemonic : mnemonic_entries()) {
    for (const InstructionForm& form : instruction_forms) {
      if (!form_belongs_to(form, mnemonic.format, mnemonic.code)) continue;
      const int numbers = form.rule == OPCODE_COUNT_DOWN ? TRAP_NUMBER_LIMIT + 1 : 1;
      for (int n = 0; n < numbers; ++n) {
        const auto number = static_cast<std::uint8_t>(n);
        Decoding& entry = entries_[form_opcode(form, mnemonic.code, number)];
        if (entry.mnemonic == nullptr) entry = {&mnemonic, &form, number};
      }
    }
  }
}

const DecodeTable& DecodeTable::instance() {
  static const DecodeTable table;
  return table;
}

std::string mnemonic_name(const Mnemonic& mnemonic) {
  return without_padding(std::string_view(mnemonic.name, 6));
}

}  // namespace kora::dump
