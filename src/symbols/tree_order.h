// The shape of a symbol tree, worked out from its names at once: each new name becomes a
// leaf of a binary search tree, so the tree is the one whose in-order sequence is the names
// sorted and in which every name was entered before the names below it. Sorting the names
// once, when the order is asked for, costs less than keeping each name in its place as it
// is entered.
#pragma once

#include <cstdint>
#include <vector>

namespace kora {

struct TreeEntry {
  std::uint64_t key = 0;    // distinct for every entry; the tree's order is theirs
  std::uint32_t entry = 0;  // the order of entry: 0 for the first name, 1 for the next...
};

// For entries 0 to n-1 given in any order: sorts them by ascending key, and returns each
// entry's parent in the tree (kNoParent for the root, entry 0).
inline constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
std::vector<std::uint32_t> tree_parents(std::vector<TreeEntry>& entries);

}  // namespace kora
