#include "output/symbol_fields.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "objfile/format.h"
#include "output/object_writer.h"
#include "symbols/attributes.h"
#include "symbols/symbol_table.h"

namespace kora {
namespace {

// The REF and DEF fields hold a symbol's significant characters.
static_assert(SymbolTable::symbol_length == objfile::kNameLength);

bool writes_ref_field(const SymbolNode& node) { return (node.flags & ATTR_EXTERNAL) != 0; }

bool writes_def_field(const SymbolNode& node) {
  return (node.flags & ATTR_DEFINED) != 0 && (node.flags & (ATTR_DEF | ATTR_SDEF)) != 0;
}

std::string_view name_of(const SymbolNode& node) {
  return {node.name, static_cast<std::size_t>(SymbolTable::symbol_length)};
}

}  // namespace

void write_symbol_fields(SymbolTable& symbols, ObjectWriter& object) {
  // REF numbers count from 0 in the order of the REF fields; they are given also when no
  // object file is written.
  std::uint16_t ref_number = 0;
  auto ref_visit = [&](SymbolNode& node) {
    if (writes_ref_field(node)) {
      object.obj_write_ref_field(name_of(node));
      node.value = ref_number++;
    }
    node.flags |= ATTR_FORWARD;
  };
  auto def_visit = [&](const SymbolNode& node) {
    if (writes_def_field(node)) object.obj_write_def_field(node.flags, node.value, name_of(node));
  };
  // The two mutually recursive walks (REF visit for the nodes they are called on, DEF visit
  // for their children, and so on down) meet every node in descending order; which visit
  // a node gets in a walk depends only on the parity of its depth. They are made as one
  // walk over the tree: the second visits that write a field are kept in walk order and
  // made behind it, and the mark the other second visits leave is set at once.
  std::vector<SymbolNode*> writing_second_visits;
  symbols.for_each_descending([&](SymbolNode& node) {
    const bool even = node.depth % 2 == 0;
    if (even) {
      ref_visit(node);
    } else {
      def_visit(node);
      node.flags |= ATTR_FORWARD;
    }
    if (even ? writes_def_field(node) : writes_ref_field(node)) {
      writing_second_visits.push_back(&node);
    }
  });
  for (SymbolNode* node : writing_second_visits) {
    if (node->depth % 2 == 0) {
      def_visit(*node);
    } else {
      ref_visit(*node);
    }
  }
}

}  // namespace kora
