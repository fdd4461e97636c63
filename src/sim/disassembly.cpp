#include "sim/disassembly.h"

#include "dump/decode_table.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

constexpr std::size_t kMnemonicColumns = 5;

std::string register_text(std::uint8_t number) {
  if (number == 0) return "A";
  if (number == 1) return "B";
  return "R" + std::to_string(number);
}

std::string address_text(std::uint16_t address, const SymbolNames* names) {
  if (names != nullptr) {
    if (const std::string* name = names->name_at(address)) return *name;
  }
  return ">" + hex_word(address);
}

std::string line(std::string mnemonic, const std::string& operands) {
  if (operands.empty()) return mnemonic;
  mnemonic.append(mnemonic.size() < kMnemonicColumns ? kMnemonicColumns - mnemonic.size() : 1, ' ');
  return mnemonic + operands;
}

}  // namespace

Disassembly disassemble(const std::array<std::uint8_t, 4>& bytes, std::uint16_t address,
                        const SymbolNames* names) {
  // >B1 moves B to A like MOV B,A, although the assembler writes that as >62.
  if (bytes[0] == 0xB1) return {1, line("MOV", "B,A")};
  const dump::Decoding& decoding = dump::DecodeTable::instance()[bytes[0]];
  if (decoding.mnemonic == nullptr) return {1, line("BYTE", ">" + hex_byte(bytes[0]))};
  const int length = decoding.length();

  std::size_t at = 1;
  auto operand_text = [&](OperandKind kind) -> std::string {
    const std::uint8_t byte = at < bytes.size() ? bytes[at] : 0;
    const auto word =
        static_cast<std::uint16_t>(at + 1 < bytes.size() ? bytes[at] << 8 | bytes[at + 1] : 0);
    at += static_cast<std::size_t>(operand_bytes(kind));
    switch (kind) {
      case OPERAND_NONE: return "";
      case OPERAND_A: return "A";
      case OPERAND_B: return "B";
      case OPERAND_STATUS: return "ST";
      case OPERAND_REGISTER:
      case OPERAND_ANY_REGISTER: return register_text(byte);
      case OPERAND_PERIPHERAL: return "P" + std::to_string(byte);
      case OPERAND_IMMEDIATE: return "%>" + hex_byte(byte);
      case OPERAND_IMMEDIATE_WORD: return "%>" + hex_word(word);
      case OPERAND_INDEXED_IMMEDIATE_WORD: return "%>" + hex_word(word) + "(B)";
      case OPERAND_DIRECT: return "@" + address_text(word, names);
      case OPERAND_INDEXED: return "@" + address_text(word, names) + "(B)";
      case OPERAND_INDIRECT: return "*R" + std::to_string(byte);
      case OPERAND_TRAP_NUMBER: return std::to_string(decoding.trap_number);
      case OPERAND_TARGET:
        return address_text(
            static_cast<std::uint16_t>(address + length + static_cast<std::int8_t>(byte)), names);
    }
    return "";
  };

  std::string operands = operand_text(decoding.form->first);
  for (const OperandKind kind :
       {decoding.form->second, takes_jump_target(decoding.mnemonic->format, decoding.mnemonic->code)
                                   ? OPERAND_TARGET
                                   : OPERAND_NONE}) {
    const std::string text = operand_text(kind);
    if (!text.empty()) operands += "," + text;
  }
  return {length, line(dump::mnemonic_name(*decoding.mnemonic), operands)};
}

}  // namespace kora::sim
