// Names as the source writes them: ordinary symbols, looked up in (or entered into) the
// symbol table, and the reserved names of the registers and of the location, $.
#pragma once

#include <cstdint>

#include "driver/diagnostics.h"

namespace kora {

class LineNumbers;
class LocationCounter;
class Pass;
class Scanner;
class SymbolTable;
struct SymbolNode;

enum NameKind : int { NAME_NONE = 0, NAME_SYMBOL = 1, NAME_RESERVED = 2, NAME_DEFINING = 3 };

// Small enough to come back in one register: every name of every operand passes here.
struct ScannedName {
  NameKind kind = NAME_NONE;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
};

class NameScanner {
 public:
  // In pass 2, with the cross-reference map on, every ordinary name scanned is recorded as a
  // reference of the line the line numbers give.
  NameScanner(Scanner& scan, SymbolTable& symbols, Diagnostics& diag, const Pass& pass,
              const LocationCounter& location, const LineNumbers& lines)
      : scan_(scan),
        symbols_(symbols),
        diag_(diag),
        pass_(pass),
        location_(location),
        lines_(lines) {}

  // Scans a name at current_char: its kind, value and attributes. A kind of NAME_DEFINING
  // records the reference as a definition.
  ScannedName scan_name_operand(int kind);
  // The node of the ordinary symbol (NAME_SYMBOL) scanned last, for the label field, DEF,
  // SDEF and REF; kept here rather than in ScannedName, which would no longer fit a register.
  SymbolNode* last_symbol() const { return last_symbol_; }
  // Where the name scanned last stands on the line, for the diagnostics that name it.
  Culprit last_name() const { return last_name_; }

 private:
  Scanner& scan_;
  SymbolTable& symbols_;
  Diagnostics& diag_;
  const Pass& pass_;
  const LocationCounter& location_;
  const LineNumbers& lines_;
  SymbolNode* last_symbol_ = nullptr;
  Culprit last_name_;
};

}  // namespace kora
