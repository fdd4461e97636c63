// The symbol tree of one source file and its reference lists.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "symbols/name_hash.h"

namespace kora {

class Diagnostics;

inline constexpr std::uint16_t REF_DEFINITION = 0x1000;

struct RefNode {
  std::uint32_t line = 0;  // line number within its file
  std::uint16_t file = 0;  // COPY file number (0: main source), plus REF_DEFINITION
  RefNode* next = nullptr;
};

// Where a label first defined its name in pass 2, for the note under a second definition:
// the line in its file (0: not met yet), the label's column, the file as the reader numbers
// it (0: the source, n: the nth COPY file read), and the name as that label wrote it.
struct DefinitionPlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::size_t file = 0;
  std::string spelling;
};

// A node of the symbol tree: each new name a leaf, names that compare greater to the left.
// The tree keeps no links: its shape is the descending order of the names with each node's
// depth, from which the header walks take their visits. 16 bytes, four to a cache line:
// what a lookup reads shares its line with its neighbours, and a name's references, which
// only a cross-reference records, are kept apart.
struct SymbolNode {
  char name[8] = {};  // six significant characters, space padded
  std::uint16_t value = 0;
  std::uint16_t flags = 0;
  std::uint32_t depth = 0;  // the root has depth 0; set when a walk orders the names
};
static_assert(sizeof(SymbolNode) == 16);

class SymbolTable {
 public:
  using Key = NameHash::Key;
  // Significant characters of a name.
  static constexpr int symbol_length = 6;

  // Running out of memory for names is the fatal "Too many symbols".
  explicit SymbolTable(Diagnostics& diag) : diag_(diag) {}

  // 0 when the first n characters are equal, +1 when b's character is greater at the
  // first difference, -1 when it is smaller.
  static int compare_names(const char* a, const char* b, int n);
  // Six characters of a padded name packed high first, so that integer order is the order
  // of compare_names.
  static Key key_of(const char* name);

  // Nodes are numbered in the order of first entry; a number stands for its node as long
  // as the tree does, in half the room of a pointer.
  using Number = NameHash::Index;
  static constexpr Number kNoNumber = NameHash::kNotFound;

  // The number of the name with this key, packed as key_of packs it; kNoNumber when it is
  // not in the tree.
  Number find_number(Key key) const {
    return hash_.find(
        key, [&](NameHash::Index candidate) { return key_of_node(node(candidate)) == key; });
  }
  SymbolNode* find_symbol(Key key) const {
    const Number number = find_number(key);
    return number == kNoNumber ? nullptr : &node(number);
  }
  SymbolNode& numbered(Number number) const { return node(number); }
  // Enters a padded name that is not in the tree yet as a new leaf.
  Number enter_number(const char* name, Key key);
  SymbolNode* enter_symbol(const char* name, Key key) { return &node(enter_number(name, key)); }

  struct Lookup {
    SymbolNode* node = nullptr;
    bool found = false;  // false: the name was entered as a new leaf
  };
  // Finds the padded name, entering it when it is missing.
  Lookup lookup_symbol(const char* name) {
    const Key key = key_of(name);
    if (SymbolNode* known = find_symbol(key)) return {known, true};
    return {enter_symbol(name, key), false};
  }
  // Appends a reference to the numbered name's list: a line of a file, marked when it
  // defines.
  void add_reference(Number number, std::uint32_t line, std::uint32_t file, bool defining);
  // The first of the numbered name's references in the order recorded; null for none.
  const RefNode* references(Number number) const {
    return number < reference_lists_.size() ? reference_lists_[number].first : nullptr;
  }
  void free_symbol_tree();

  // The first definitions of the names defined more than once: pass 1 marks such a name,
  // and pass 2 keeps the place of its first definition, the one later definitions point
  // at. A name defined once costs nothing here.
  void mark_defined_again(const SymbolNode& node) { defined_again_.try_emplace(&node); }
  void remember_first_definition(const SymbolNode& node, DefinitionPlace place);
  // Null for a name not marked, or not met yet in pass 2.
  const DefinitionPlace* first_definition(const SymbolNode& node) const;

  // Visits every node in descending order of names, as a walk of the greater subtree,
  // the node, then the smaller subtree would, without recursion; each node's depth is set
  // by then.
  template <typename Visit>
  void for_each_descending(Visit visit) const {
    for_each_number_descending([&](Number number) { visit(node(number)); });
  }
  // The same walk, handing out the nodes' numbers.
  template <typename Visit>
  void for_each_number_descending(Visit visit) const {
    if (ascending_.size() != hash_.size()) order_names();
    for (auto it = ascending_.rbegin(); it != ascending_.rend(); ++it) visit(*it);
  }

 private:
  // Nodes are numbered in the order of first entry and stand in that order in chunks of
  // kChunkNodes, which never move: a node's number finds it without a pointer in the hash.
  static constexpr unsigned kChunkShift = 11;
  static constexpr std::size_t kChunkNodes = std::size_t{1} << kChunkShift;
  SymbolNode& node(NameHash::Index index) const {
    return chunks_[index >> kChunkShift][index & (kChunkNodes - 1)];
  }
  // key_of of a node's name, read as one word: the two bytes behind the six characters
  // are shifted out.
  static Key key_of_node(const SymbolNode& node) {
    Key word = 0;
    std::memcpy(&word, node.name, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word >> 16;
  }

  // Sorts the names and sets every node's depth, for the walks: worked out again only
  // once the table has grown since.
  void order_names() const;

  Diagnostics& diag_;
  // The tree's shape follows only the order of first entry; a name is found through the
  // hash, and a walk takes its order from the names sorted when it starts.
  std::vector<std::unique_ptr<SymbolNode[]>> chunks_;
  std::deque<RefNode> refs_;
  struct ReferenceList {
    RefNode* first = nullptr;
    RefNode* last = nullptr;
  };
  // By node number, as far as the last name with references.
  std::vector<ReferenceList> reference_lists_;
  NameHash hash_;
  // The node numbers in ascending order of names, as order_names left them: a cache of
  // what the nodes already say, so the walks, which only read the table, may renew it.
  mutable std::vector<Number> ascending_;
  std::unordered_map<const SymbolNode*, DefinitionPlace> defined_again_;
};

}  // namespace kora
