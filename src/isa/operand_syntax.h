// How operands are written: the names of the registers (A is R0, B is R1, R n, the
// peripheral registers P n and the status register ST) and the marks of the addressing
// modes. The assembler reads operands by these rules and the disassembler writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kora {

// The register file: R0 to R255, of which the first two are also named A and B.
inline constexpr std::uint8_t REGISTER_A = 0;
inline constexpr std::uint8_t REGISTER_B = 1;
inline constexpr char REGISTER_A_NAME = 'A';
inline constexpr char REGISTER_B_NAME = 'B';
inline constexpr char REGISTER_PREFIX = 'R';
// Peripheral register n, written P n, stands for the value 256 + n, so that one value tells
// both register files apart.
inline constexpr char PERIPHERAL_PREFIX = 'P';
inline constexpr std::uint16_t PERIPHERAL_BASE = 256;
inline constexpr char STATUS_NAME[] = "ST";

// The marks before an operand and the index suffix behind one.
inline constexpr char IMMEDIATE_MARK = '%';  // %value
inline constexpr char DIRECT_MARK = '@';     // @address, and optional before a register
inline constexpr char INDIRECT_MARK = '*';   // *R n
inline constexpr char INDEX_SUFFIX[] = "(B)";

// The number in the five characters behind the first letter of a space-padded name ("12   "
// gives 12), or -1 when they are no number: digits, then spaces only. The number is taken
// modulo 65536, and one with the top bit set names no register.
constexpr std::int32_t register_number(const char* digits) {
  constexpr int count = 5;
  if (digits[0] < '0' || digits[0] > '9') return -1;
  std::uint16_t value = 0;
  int i = 0;
  for (; i < count && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    value = static_cast<std::uint16_t>(value * 10 + (digits[i] - '0'));
  }
  for (; i < count; ++i) {
    if (digits[i] != ' ') return -1;
  }
  return value >= 0x8000 ? -1 : value;
}

// What a register name stands for.
struct NamedRegister {
  enum Kind : std::uint8_t { None, File, Peripheral, Status };
  Kind kind = None;
  std::uint16_t value = 0;  // the register's number; of P n, 256 + n
};

// The register that six space-padded, upper-case characters name, if any. Numbers are not
// checked against the register files here: the encoder reports a value out of range.
constexpr NamedRegister named_register(const char* name) {
  if (name[1] == ' ') {
    if (name[0] == REGISTER_A_NAME) return {NamedRegister::File, REGISTER_A};
    if (name[0] == REGISTER_B_NAME) return {NamedRegister::File, REGISTER_B};
    return {};
  }
  if (name[0] == REGISTER_PREFIX || name[0] == PERIPHERAL_PREFIX) {
    const std::int32_t number = register_number(name + 1);
    if (number < 0) return {};
    const bool peripheral = name[0] == PERIPHERAL_PREFIX;
    return {peripheral ? NamedRegister::Peripheral : NamedRegister::File,
            static_cast<std::uint16_t>(peripheral ? number + PERIPHERAL_BASE : number)};
  }
  if (name[0] == STATUS_NAME[0] && name[1] == STATUS_NAME[1] && name[2] == ' ' && name[3] == ' ' &&
      name[4] == ' ' && name[5] == ' ') {
    return {NamedRegister::Status, 0};
  }
  return {};
}

// True when a name that starts with this upper-case character may name a register of the
// register file or a peripheral register (ST aside): a quick test before the whole name.
constexpr bool may_name_numbered_register(char first) {
  return first == REGISTER_A_NAME || first == REGISTER_B_NAME || first == REGISTER_PREFIX ||
         first == PERIPHERAL_PREFIX;
}

// The register of the register file that a name in any case stands for ("a", "B", "R12"),
// by the rule above; nullopt for any other name and for R256 and beyond.
std::optional<std::uint8_t> file_register(std::string_view name);

// Register n as it is written: A, B or R n.
std::string register_name(std::uint8_t number);
// Peripheral register n as it is written: P n.
std::string peripheral_name(std::uint8_t number);

}  // namespace kora
