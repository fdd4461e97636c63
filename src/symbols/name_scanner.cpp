#include "symbols/name_scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "source/line_numbers.h"
#include "source/scanner.h"
#include "symbols/attributes.h"
#include "symbols/reserved_names.h"
#include "symbols/symbol_table.h"

namespace kora {
namespace {

// The characters of a name after its first: digits, letters and $.
constexpr std::array<std::uint8_t, 256> symbol_chars = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = 1;
  table['$'] = 1;
  return table;
}();

bool is_name_start(std::uint16_t c) { return (c >= 'A' && c <= 'Z') || c == '$'; }

}  // namespace

ScannedName NameScanner::scan_name_operand(int kind) {
  using Key = SymbolTable::Key;
  constexpr int symbol_length = SymbolTable::symbol_length;
  Scanner& scan = scan_;
  const bool defining = kind == NAME_DEFINING;
  ScannedName scanned;

  if (!is_name_start(scan.current_char)) {
    // The characters that cannot start a name are the culprit.
    const std::uint32_t junk = scan.column();
    for (;;) {
      if (scan.current_char <= ' ') {
        diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(junk));
        return scanned;
      }
      scan.next_char();
      if (is_name_start(scan.current_char)) {
        diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(junk));
        break;
      }
    }
  }

  // The characters are packed into the name's key as key_of packs them, and the padded
  // name is unpacked from the key: stored one by one and loaded as one word, they would
  // stall.
  const std::uint32_t start = scan.column();
  const Scanner::Run run = scan.peek_run(symbol_chars);
  Key key = run.packed;
  int count = run.length;
  if (count <= symbol_length) {
    scan.take_run(count);
  } else {
    // A name longer than its significant characters: taken one character at a time.
    key = 0;
    count = 0;
    scan.next_char_while([&](std::uint16_t c) {
      if (symbol_chars[c & 0xFF] == 0) return false;
      if (count < symbol_length) key = key << 8 | c;
      ++count;
      return true;
    });
  }
  // Kept inline: every name passes here.
  last_name_ = {start, scan.column() - start};
  if (count > symbol_length) diag_.report_error(ERR_SYMBOL_TRUNCATED, last_name_);
  // Padded with spaces at once: the name moves up, spaces fill the bytes below it.
  constexpr Key kSixSpaces = 0x202020202020;
  const int packed = count < symbol_length ? count : symbol_length;
  key = key << (8 * (symbol_length - packed)) | kSixSpaces >> (8 * packed);
  // Two more spaces behind the six characters, high first as in the name.
  std::uint64_t word = key << 16 | 0x2020;
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  char name[8];
  std::memcpy(name, &word, sizeof name);

  if (is_location_name(name)) {
    return {NAME_RESERVED, false, location_.dollar(), location_.section_attr()};
  }
  if (const NamedRegister named = named_register(name); named.kind != NamedRegister::None) {
    // A register is an absolute, defined value; ST has no value that an expression may use.
    const std::uint16_t attr =
        named.kind == NamedRegister::Status ? 0 : ATTR_ABSOLUTE | ATTR_DEFINED;
    return {NAME_RESERVED, true, named.value, attr};
  }

  scanned.kind = NAME_SYMBOL;
  SymbolTable::Number number = symbols_.find_number(key);
  if (number != SymbolTable::kNoNumber) {
    const SymbolNode& symbol = symbols_.numbered(number);
    scanned.attr = symbol.flags;
    scanned.value = symbol.value;
  } else {
    number = symbols_.enter_number(name, key);
    if (pass_.two()) diag_.report_error(ERR_PASS_CONFLICT, last_name_);
  }
  last_number_ = number;
  last_symbol_ = &symbols_.numbered(number);
  note_reference(*last_symbol_, defining);
  return scanned;
}

ScannedName NameScanner::take_noted_symbol(SymbolTable::Number number, Culprit spelled,
                                           bool defining) {
  SymbolNode& symbol = symbols_.numbered(number);
  last_name_ = spelled;
  last_number_ = number;
  last_symbol_ = &symbol;
  note_reference(symbol, defining);
  return {NAME_SYMBOL, false, symbol.value, symbol.flags};
}

void NameScanner::note_reference(SymbolNode& symbol, bool defining) {
  if (pass_.two() && pass_.list().list_opt_xref) {
    symbols_.add_reference(symbol, lines_.line(), lines_.copy_file(), defining);
  }
}

}  // namespace kora
