// Names as the source writes them: ordinary symbols, looked up in (or entered into) the
// symbol table, and the reserved names of the registers and of the location, $.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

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

// One word, so that it comes back in one register: every name of every operand passes here.
struct ScannedName {
  NameKind kind = NAME_NONE;
  // A register's name (NAME_RESERVED): its value is the same in every pass, as $'s is not.
  bool is_register = false;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
  // Pads the struct to the word that packed() builds.
  std::uint16_t unused = 0;

  // Built as a word in a register: a struct filled a field at a time on several paths is
  // stored in pieces and read back whole, a load the processor cannot forward from them.
  static ScannedName packed(NameKind kind, bool is_register, std::uint16_t value,
                            std::uint16_t attr) {
    const auto head = std::bit_cast<std::uint16_t>(std::array<std::uint8_t, 2>{kind, is_register});
    return std::bit_cast<ScannedName>(std::array<std::uint16_t, 4>{head, value, attr, 0});
  }
};
static_assert(sizeof(ScannedName) == sizeof(std::uint64_t));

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
  // A register's name at current_char with the operand's end right behind it (a comma, a
  // blank or the line's end), taken as scan_name_operand would take it: its value. Nothing
  // is taken from any other text.
  std::optional<std::uint16_t> take_lone_register();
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
  void note_reference(SymbolTable::Number number, bool defining);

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
