// The names the assembler keeps for itself: the register names of the instruction set (A, B,
// R n, P n and ST) and the location, $. The readers of object files share the rule: such a
// name in a REF or DEF field is one no assembly writes.
#pragma once

#include "isa/operand_syntax.h"

namespace kora {

// True for $, given as its six space-padded characters.
constexpr bool is_location_name(const char* name) { return name[0] == '$' && name[1] == ' '; }

// True for a reserved name, given as its six space-padded characters.
constexpr bool is_reserved_name(const char* name) {
  return is_location_name(name) || named_register(name).kind != NamedRegister::None;
}

}  // namespace kora
