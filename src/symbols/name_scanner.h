// Names as the source writes them: ordinary symbols, looked up in (or entered into) the
// symbol table, and the reserved names of the registers and of the location, $.
#pragma once

#include <cstdint>

#include "driver/diagnostics.h"
#include "symbols/symbol_table.h"

namespace kora {

class LineNumbers;
class LocationCounter;
class Pass;
class Scanner;

enum NameKind : std::uint8_t {
  NAME_NONE = 0,
  NAME_SYMBOL = 1,
  NAME_RESERVED = 2,
  NAME_DEFINING = 3
};

// Small enough to come back in one register: every name of every operand passes here.
struct ScannedName {
  NameKind kind = NAME_NONE;
  // A register's name (NAME_RESERVED): its value is the same in every pass, as $'s is not.
  bool is_register = false;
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
  // Takes the symbol of the number as if its name had been scanned where `spelled` says:
  // for a name pass 1 noted, whose text pass 2 need not scan again.
  ScannedName take_noted_symbol(SymbolTable::Number number, Culprit spelled, bool defining);
  // The node of the ordinary symbol (NAME_SYMBOL) scanned last, for the label field, DEF,
  // SDEF and REF, and its number; kept here rather than in ScannedName, which would no
  // longer fit a register.
  SymbolNode* last_symbol() const { return last_symbol_; }
  const SymbolNode& symbol_numbered(SymbolTable::Number number) const {
    return symbols_.numbered(number);
  }
  SymbolTable::Number last_symbol_number() const { return last_number_; }
  // Where the name scanned last stands on the line, for the diagnostics that name it.
  Culprit last_name() const { return last_name_; }

 private:
  // In pass 2, with the map on, a reference of the line the line numbers give.
  void note_reference(SymbolNode& symbol, bool defining);

  Scanner& scan_;
  SymbolTable& symbols_;
  Diagnostics& diag_;
  const Pass& pass_;
  const LocationCounter& location_;
  const LineNumbers& lines_;
  SymbolNode* last_symbol_ = nullptr;
  SymbolTable::Number last_number_ = SymbolTable::kNoNumber;
  Culprit last_name_;
};

}  // namespace kora
