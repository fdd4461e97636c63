// The shape of a symbol tree, worked out from its names at once: each new name becomes a
// leaf of a binary search tree, so the tree is the one whose in-order sequence is the names
// sorted and in which every name was entered before the names below it. Sorting the names
// once, when the order is asked for, costs less than keeping each name in its place as it
// is entered.
#pragma once

#include <cstdint>
#include <vector>

namespace kora {

// An entry in one word, so that a sort moves no more than it must: its key, distinct for
// every entry (the tree's order is theirs), above kEntryBits bits of its order of entry (0
// for the first name, 1 for the next...). Keys are distinct, so entries sort as their keys.
using TreeEntry = std::uint64_t;
inline constexpr unsigned kEntryBits = 28;
// The widest key an entry holds.
inline constexpr unsigned kTreeKeyBits = 64 - kEntryBits;

constexpr TreeEntry tree_entry(std::uint64_t key, std::uint32_t entry) {
  return key << kEntryBits | entry;
}
constexpr std::uint32_t entry_number(TreeEntry entry) {
  return static_cast<std::uint32_t>(entry & ((TreeEntry{1} << kEntryBits) - 1));
}

// For entries 0 to n-1 given in any order: sorts them ascending, and returns each entry's
// parent in the tree (kNoParent for the root, entry 0).
inline constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
std::vector<std::uint32_t> tree_parents(std::vector<TreeEntry>& entries);

}  // namespace kora
