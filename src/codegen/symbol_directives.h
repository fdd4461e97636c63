// EQU, DEF, SDEF, REF, IDT, OPTION, TITL, LIST, UNL and PAGE: directives that emit no code.
#pragma once

#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class DataDirectives;
class Diagnostics;
class ExpressionEvaluator;
class Listing;
class NameScanner;
class Pass;
class Scanner;
struct FileState;

class SymbolDirectives {
 public:
  SymbolDirectives(Scanner& scan, ExpressionEvaluator& expr, NameScanner& names,
                   DataDirectives& data, Listing& listing, Pass& pass, FileState& file,
                   Diagnostics& diag)
      : scan_(scan),
        expr_(expr),
        names_(names),
        data_(data),
        listing_(listing),
        pass_(pass),
        file_(file),
        diag_(diag) {}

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
  Scanner& scan_;
  ExpressionEvaluator& expr_;
  NameScanner& names_;
  // Reads the quoted strings and the lists of names.
  DataDirectives& data_;
  Listing& listing_;
  // OPTION changes the pass's listing options.
  Pass& pass_;
  // IDT names the program.
  FileState& file_;
  Diagnostics& diag_;
};

}  // namespace kora
