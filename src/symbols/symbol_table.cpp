#include "symbols/symbol_table.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "driver/diagnostics.h"
#include "symbols/tree_order.h"

namespace kora {

int SymbolTable::compare_names(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return cb > ca ? 1 : -1;
  }
  return 0;
}

SymbolTable::Key SymbolTable::key_of(const char* name) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, name, 6);
  Key key = 0;
  std::memcpy(&key, bytes, sizeof key);
  if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
  return key >> 16;
}

SymbolTable::Number SymbolTable::enter_number(const char* name, Key key) {
  Number number = kNoNumber;
  try {
    if (hash_.size() % kChunkNodes == 0) {
      chunks_.push_back(std::make_unique<SymbolNode[]>(kChunkNodes));
    }
    number =
        hash_.insert(key, [&](NameHash::Index entry) { return key_of_node(this->node(entry)); });
    std::memcpy(node(number).name, name, static_cast<std::size_t>(symbol_length));
  } catch (const std::bad_alloc&) {
    diag_.report_error(ERR_TOO_MANY_SYMBOLS);
  }
  return number;
}

namespace {

// A name's six characters in six bits each, high first, so that its key and its node's
// number share the word the sort moves: a name holds only spaces, $, digits and letters
// (0x20 to 0x5A), whose order c - 0x20 keeps.
std::uint64_t order_key(const SymbolNode& node) {
  std::uint64_t key = 0;
  for (int i = 0; i < SymbolTable::symbol_length; ++i) {
    key = key << 6 | ((static_cast<unsigned char>(node.name[i]) - 0x20u) & 0x3Fu);
  }
  return key;
}
static_assert(6 * SymbolTable::symbol_length <= kTreeKeyBits);
static_assert(NameHash::kMaxEntries < std::size_t{1} << kEntryBits);

}  // namespace

void SymbolTable::order_names() const {
  const auto count = static_cast<Number>(hash_.size());
  std::vector<TreeEntry> entries(count);
  for (Number number = 0; number < count; ++number) {
    entries[number] = tree_entry(order_key(node(number)), number);
  }
  // A parent was entered before its children, so its depth is known when theirs is set;
  // the depths are worked out beside the nodes, where a parent's is read from a few bytes
  // rather than from its whole node.
  std::vector<std::uint32_t> depths = tree_parents(entries);
  for (Number number = 0; number < count; ++number) {
    const std::uint32_t parent = depths[number];
    depths[number] = parent == kNoParent ? 0 : depths[parent] + 1;
    node(number).depth = depths[number];
  }
  ascending_.resize(count);
  for (Number i = 0; i < count; ++i) ascending_[i] = entry_number(entries[i]);
}

void SymbolTable::add_reference(Number number, std::uint32_t line, std::uint32_t file,
                                bool defining) {
  RefNode* ref = nullptr;
  try {
    if (number >= reference_lists_.size()) reference_lists_.resize(hash_.size());
    ref = &refs_.emplace_back();
  } catch (const std::bad_alloc&) {
    diag_.report_error(ERR_TOO_MANY_SYMBOLS);
  }
  ref->line = line;
  ref->file = static_cast<std::uint16_t>(defining ? file + REF_DEFINITION : file);
  ReferenceList& list = reference_lists_[number];
  if (list.last != nullptr) {
    list.last->next = ref;
  } else {
    list.first = ref;
  }
  list.last = ref;
}

void SymbolTable::free_symbol_tree() {
  hash_.clear();
  std::vector<Number>().swap(ascending_);
  refs_.clear();
  std::vector<ReferenceList>().swap(reference_lists_);
  chunks_.clear();
  defined_again_.clear();
}

void SymbolTable::remember_first_definition(const SymbolNode& node, DefinitionPlace place) {
  const auto marked = defined_again_.find(&node);
  if (marked != defined_again_.end() && marked->second.line == 0) {
    marked->second = std::move(place);
  }
}

const DefinitionPlace* SymbolTable::first_definition(const SymbolNode& node) const {
  const auto marked = defined_again_.find(&node);
  return marked == defined_again_.end() || marked->second.line == 0 ? nullptr : &marked->second;
}

}  // namespace kora
