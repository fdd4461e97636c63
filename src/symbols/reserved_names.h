// The names the assembler keeps for itself: the registers A, B and R0 on, the ports P0 on,
// the status register ST and the location $. The readers of object files share the rule:
// such a name in a REF or DEF field is one no assembly writes.
#pragma once

#include <cstdint>

namespace kora {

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

// True for a reserved name, given as its six space-padded characters.
constexpr bool is_reserved_name(const char* name) {
  if (name[1] == ' ') return name[0] == 'A' || name[0] == 'B' || name[0] == '$';
  if (name[0] == 'R' || name[0] == 'P') return register_number(name + 1) >= 0;
  return name[0] == 'S' && name[1] == 'T' && name[2] == ' ' && name[3] == ' ' && name[4] == ' ' &&
         name[5] == ' ';
}

}  // namespace kora
