// AORG, DORG, RORG, BSS, BES and EVEN: the directives that move the location counter.
#pragma once

#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class Assembler;

class LocationDirectives {
 public:
  explicit LocationDirectives(Assembler& as) : as_(as) {}

  // Each but BSS returns the value a label on its line takes: the location it leads to.
  LabelValue directive_aorg();
  LabelValue directive_dorg();
  LabelValue directive_rorg();
  void directive_bss();
  LabelValue directive_bes();
  LabelValue directive_even();

 private:
  // The operand's value when it is known (defined and not forward); otherwise code 11
  // and the fallback.
  std::uint16_t known_operand(std::uint16_t fallback);
  std::uint16_t not_forward_operand();

  Assembler& as_;
};

}  // namespace kora
