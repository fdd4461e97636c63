#include "symbols/symbol_table.h"

#include <bit>
#include <cstring>
#include <new>

#include "driver/assembler.h"
#include "isa/operand_syntax.h"

namespace kora {

void SymbolTable::init_symbol_chars() {
  symbol_char_table.fill(0);
  for (int c = '0'; c <= '9'; ++c) symbol_char_table[static_cast<std::size_t>(c)] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) symbol_char_table[static_cast<std::size_t>(c)] = 1;
  symbol_char_table['$'] = 1;
}

int SymbolTable::compare_names(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return cb > ca ? 1 : -1;
  }
  return 0;
}

void SymbolTable::copy_name(char* destination, const char* source) const {
  std::memcpy(destination, source, static_cast<std::size_t>(symbol_length));
}

// Six characters packed high first, so integer order is the order of compare_names.
SymbolTable::Key SymbolTable::key_of(const char* name) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, name, 6);
  Key key = 0;
  std::memcpy(&key, bytes, sizeof key);
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  return key >> 16;
}

SymbolNode* SymbolTable::new_symbol_node(const char* name) {
  try {
    SymbolNode& node = nodes_.emplace_back();
    copy_name(node.name, name);
    return &node;
  } catch (const std::bad_alloc&) {
    as_.diag.report_error(ERR_TOO_MANY_SYMBOLS);
  }
  return nullptr;  // not reached: the fatal code does not return
}

SymbolNode* SymbolTable::lookup_symbol(const char* name) {
  return lookup_symbol(name, key_of(name));
}

SymbolNode* SymbolTable::lookup_symbol(const char* name, Key key) {
  if (SymbolNode* known = hash_.find(key)) {
    last_symbol = known;
    symbol_found = true;
    return known;
  }
  SymbolNode* node = new_symbol_node(name);
  OrderedIndex::Neighbours neighbours;
  try {
    neighbours = index_.insert(key, node);
    hash_.insert(key, node);
  } catch (const std::bad_alloc&) {
    as_.diag.report_error(ERR_TOO_MANY_SYMBOLS);
  }
  // A new name becomes a leaf under the deeper of its two in-order neighbours, which is
  // where an insertion walking down from the root would put it; the first name is the
  // root, at depth 0.
  const SymbolNode* greater = neighbours.greater;
  const SymbolNode* smaller = neighbours.smaller;
  const SymbolNode* parent =
      greater != nullptr && (smaller == nullptr || greater->depth > smaller->depth) ? greater
                                                                                    : smaller;
  if (parent != nullptr) node->depth = parent->depth + 1;
  last_symbol = node;
  symbol_found = false;
  return node;
}

RefNode* SymbolTable::new_ref_node() {
  try {
    return &refs_.emplace_back();
  } catch (const std::bad_alloc&) {
    as_.diag.report_error(ERR_TOO_MANY_SYMBOLS);
  }
  return nullptr;  // not reached
}

void SymbolTable::record_reference(bool defining) {
  RefNode* ref = new_ref_node();
  const SourceReader& reader = as_.reader;
  if (reader.in_copy_file) {
    ref->line = reader.copy_line_number;
    ref->file = static_cast<std::uint16_t>(reader.copy_file_number);
  } else {
    ref->line = reader.source_line_number;
    ref->file = 0;
  }
  if (defining) ref->file = static_cast<std::uint16_t>(ref->file + REF_DEFINITION);
  if (last_symbol->refs_tail != nullptr) {
    last_symbol->refs_tail->next = ref;
  } else {
    last_symbol->refs = ref;
  }
  last_symbol->refs_tail = ref;
}

namespace {

bool is_name_start(std::uint16_t c) { return (c >= 'A' && c <= 'Z') || c == '$'; }

}  // namespace

ScannedName SymbolTable::scan_name_operand(int kind) {
  Scanner& scan = as_.scan;
  const bool defining = kind == NAME_DEFINING;
  ScannedName scanned;

  if (!is_name_start(scan.current_char)) {
    for (;;) {
      if (scan.current_char <= ' ') {
        as_.diag.report_error(ERR_INVALID_SYMBOL);
        return scanned;
      }
      scan.next_char();
      if (is_name_start(scan.current_char)) {
        as_.diag.report_error(ERR_INVALID_SYMBOL);
        break;
      }
    }
  }

  // The characters are packed into the name's key as key_of packs them, and the padded
  // name is unpacked from the key: stored one by one and loaded as one word, they would
  // stall.
  const Scanner::Run run = scan.peek_run(symbol_char_table);
  Key key = run.packed;
  int count = run.length;
  if (count <= symbol_length) {
    scan.take_run(count);
  } else {
    // A name longer than its significant characters: taken one character at a time.
    key = 0;
    count = 0;
    scan.next_char_while([&](std::uint16_t c) {
      if (symbol_char_table[c & 0xFF] == 0) return false;
      if (count < symbol_length) key = key << 8 | c;
      ++count;
      return true;
    });
  }
  if (count > symbol_length) as_.diag.report_error(ERR_SYMBOL_TRUNCATED);
  // Padded with spaces at once: the name moves up, spaces fill the bytes below it.
  constexpr Key kSixSpaces = 0x202020202020;
  const int packed = count < symbol_length ? count : symbol_length;
  key = key << (8 * (symbol_length - packed)) | kSixSpaces >> (8 * packed);
  // Two more spaces behind the six characters, high first as in the name.
  std::uint64_t word = key << 16 | 0x2020;
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  char name[8];
  std::memcpy(name, &word, sizeof name);

  if (name[0] == '$' && name[1] == ' ') {
    return {NAME_RESERVED, as_.location.dollar(), as_.location.section_attr()};
  }
  if (const NamedRegister named = named_register(name); named.kind != NamedRegister::None) {
    // A register is an absolute, defined value; ST has no value that an expression may use.
    const std::uint16_t attr =
        named.kind == NamedRegister::Status ? 0 : ATTR_ABSOLUTE | ATTR_DEFINED;
    return {NAME_RESERVED, named.value, attr};
  }

  lookup_symbol(name, key);
  scanned.kind = NAME_SYMBOL;
  if (symbol_found) {
    scanned.attr = last_symbol->flags;
    scanned.value = last_symbol->value;
  } else if (as_.pass.two()) {
    as_.diag.report_error(ERR_PASS_CONFLICT);
  }
  if (as_.pass.two() && as_.pass.list().list_opt_xref) record_reference(defining);
  return scanned;
}

void SymbolTable::free_symbol_tree() {
  hash_.clear();
  index_.clear();
  refs_.clear();
  nodes_.clear();
  last_symbol = nullptr;
}

}  // namespace kora
