#include "symbols/name_scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "isa/operand_syntax.h"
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

// A name as the symbol table and the reserved names know it: its key, the significant
// characters packed high first and padded with spaces to six, and its text, those six and
// two more spaces. The text is unpacked from the key: stored one by one and loaded as one
// word, the characters would stall.
struct PaddedName {
  SymbolTable::Key key = 0;
  char text[8] = {};
};

PaddedName pad_name(SymbolTable::Key packed, int count) {
  constexpr int symbol_length = SymbolTable::symbol_length;
  // Padded at once: the name moves up, spaces fill the bytes below it.
  constexpr SymbolTable::Key kSixSpaces = 0x202020202020;
  const int kept = count < symbol_length ? count : symbol_length;
  PaddedName padded;
  padded.key = packed << (8 * (symbol_length - kept)) | kSixSpaces >> (8 * kept);
  std::uint64_t word = padded.key << 16 | 0x2020;
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(padded.text, &word, sizeof padded.text);
  return padded;
}

}  // namespace

ScannedName NameScanner::scan_name_operand(int kind) {
  using Key = SymbolTable::Key;
  constexpr int symbol_length = SymbolTable::symbol_length;
  Scanner& scan = scan_;
  const bool defining = kind == NAME_DEFINING;
  if (!is_name_start(scan.current_char)) {
    // The characters that cannot start a name are the culprit.
    const std::uint32_t junk = scan.column();
    for (;;) {
      if (scan.current_char <= ' ') {
        diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(junk));
        return {};
      }
      scan.next_char();
      if (is_name_start(scan.current_char)) {
        diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(junk));
        break;
      }
    }
  }

  // The characters are packed into the name's key as key_of packs them.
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
  const PaddedName padded = pad_name(key, count);
  key = padded.key;
  const char* name = padded.text;

  NameKind result_kind = NAME_RESERVED;
  bool is_register = false;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
  if (is_location_name(name)) {
    value = location_.dollar();
    attr = location_.section_attr();
  } else if (const NamedRegister named = named_register(name); named.kind != NamedRegister::None) {
    // A register is an absolute, defined value; ST has no value that an expression may use.
    is_register = true;
    value = named.value;
    attr = named.kind == NamedRegister::Status ? 0 : ATTR_ABSOLUTE | ATTR_DEFINED;
  } else {
    result_kind = NAME_SYMBOL;
    SymbolTable::Number number = symbols_.find_number(key);
    if (number != SymbolTable::kNoNumber) {
      const SymbolNode& symbol = symbols_.numbered(number);
      attr = symbol.flags;
      value = symbol.value;
    } else {
      number = symbols_.enter_number(name, key);
      if (pass_.two()) diag_.report_error(ERR_PASS_CONFLICT, last_name_);
    }
    last_number_ = number;
    last_symbol_ = &symbols_.numbered(number);
    note_reference(number, defining);
  }
  return ScannedName::packed(result_kind, is_register, value, attr);
}

std::optional<std::uint16_t> NameScanner::take_lone_register() {
  Scanner& scan = scan_;
  if (!may_name_numbered_register(static_cast<char>(scan.current_char))) return std::nullopt;
  const Scanner::Run run = scan.peek_run(symbol_chars);
  if (run.length > SymbolTable::symbol_length ||
      !scan.operand_ends(static_cast<std::size_t>(run.length - 1))) {
    return std::nullopt;
  }
  const NamedRegister named = named_register(pad_name(run.packed, run.length).text);
  // ST is left to the scan: an expression may not use its value.
  if (named.kind != NamedRegister::File && named.kind != NamedRegister::Peripheral) {
    return std::nullopt;
  }
  const std::uint32_t start = scan.column();
  scan.take_run(run.length);
  last_name_ = {start, scan.column() - start};
  return named.value;
}

ScannedName NameScanner::take_noted_symbol(SymbolTable::Number number, Culprit spelled,
                                           bool defining) {
  SymbolNode& symbol = symbols_.numbered(number);
  last_name_ = spelled;
  last_number_ = number;
  last_symbol_ = &symbol;
  note_reference(number, defining);
  return ScannedName::packed(NAME_SYMBOL, false, symbol.value, symbol.flags);
}

void NameScanner::note_reference(SymbolTable::Number number, bool defining) {
  if (pass_.two() && pass_.list().list_opt_xref) {
    symbols_.add_reference(number, lines_.line(), lines_.copy_file(), defining);
  }
}

}  // namespace kora
