// The symbol tree of one source file, its reference lists, and the scanning of names
// (ordinary symbols and the predefined register names) from the source.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "symbols/name_hash.h"
#include "symbols/ordered_index.h"

namespace kora {

class Assembler;

inline constexpr std::uint16_t REF_DEFINITION = 0x1000;

enum NameKind : int { NAME_NONE = 0, NAME_SYMBOL = 1, NAME_RESERVED = 2, NAME_DEFINING = 3 };

struct ScannedName {
  NameKind kind = NAME_NONE;
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
};

struct RefNode {
  std::uint32_t line = 0;  // line number within its file
  std::uint16_t file = 0;  // COPY file number (0: main source), plus REF_DEFINITION
  RefNode* next = nullptr;
};

// A node of the symbol tree: each new name a leaf, names that compare greater to the left.
// The tree keeps no links: its shape is the descending order of the names with each node's
// depth, from which the header walks take their visits.
struct SymbolNode {
  char name[8] = {};  // six significant characters, space padded
  std::uint16_t value = 0;
  std::uint16_t flags = 0;
  RefNode* refs = nullptr;
  RefNode* refs_tail = nullptr;
  std::uint32_t depth = 0;  // the root has depth 0
};

class SymbolTable {
 public:
  explicit SymbolTable(Assembler& as) : as_(as) {}

  void init_symbol_chars();
  // 0 when the first n characters are equal, +1 when b's character is greater at the
  // first difference, -1 when it is smaller.
  static int compare_names(const char* a, const char* b, int n);
  void copy_name(char* destination, const char* source) const;
  // Finds the padded name, inserting it as a new leaf when it is missing; the node, also
  // left in last_symbol.
  SymbolNode* lookup_symbol(const char* name);
  RefNode* new_ref_node();
  // Scans a name at current_char: its kind, value and attributes.
  ScannedName scan_name_operand(int kind);
  void free_symbol_tree();

  // Visits every node in descending order of names, as a walk of the greater subtree,
  // the node, then the smaller subtree would, without recursion.
  template <typename Visit>
  void for_each_descending(Visit visit) const {
    index_.for_each_descending(visit);
  }

  SymbolNode* last_symbol = nullptr;
  bool symbol_found = false;
  // Significant characters of a name.
  static constexpr int symbol_length = 6;
  std::array<std::uint8_t, 256> symbol_char_table{};

 private:
  using Key = NameHash::Key;
  static Key key_of(const char* name);
  // The same lookup with the name's key, packed as key_of packs it.
  SymbolNode* lookup_symbol(const char* name, Key key);
  SymbolNode* new_symbol_node(const char* name);
  void record_reference(bool defining);

  Assembler& as_;
  // Nodes live in chunks released together. The tree's shape follows only the order of
  // first entry; a name is found through the hash, and the ordered index gives a new
  // name its place and every walk its descending order, without walking the tree.
  std::deque<SymbolNode> nodes_;
  std::deque<RefNode> refs_;
  NameHash hash_;
  OrderedIndex index_;
};

}  // namespace kora
