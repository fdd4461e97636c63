// EQU, DEF, SDEF, REF, IDT, OPTION, TITL, LIST, UNL and PAGE: directives that emit no code.
#pragma once

#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class Assembler;

class SymbolDirectives {
 public:
  explicit SymbolDirectives(Assembler& as) : as_(as) {}

  // The value a label on the line takes: the operand's, or 0 when it is forward.
  LabelValue directive_equ();
  void directive_def(std::uint16_t flag_bits);
  void directive_ref();
  void directive_idt();
  void directive_option();
  void directive_titl();
  void directive_list();
  void directive_unl();
  void directive_page();

 private:
  Assembler& as_;
};

}  // namespace kora
