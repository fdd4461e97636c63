#include "symbols/tree_order.h"

#include <algorithm>

namespace kora {

std::vector<std::uint32_t> tree_parents(std::vector<TreeEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const TreeEntry& a, const TreeEntry& b) { return a.key < b.key; });
  std::vector<std::uint32_t> parents(entries.size(), kNoParent);
  // In key order, the entries that nothing greater seen so far hangs below: each entered
  // after the one beneath it on the stack, whose greater child it is. A new key takes the
  // entries entered after it off the stack; the last one taken is its smaller child.
  std::vector<std::uint32_t> spine;
  for (const TreeEntry& next : entries) {
    std::uint32_t below = kNoParent;
    while (!spine.empty() && spine.back() > next.entry) {
      below = spine.back();
      spine.pop_back();
    }
    if (below != kNoParent) parents[below] = next.entry;
    if (!spine.empty()) parents[next.entry] = spine.back();
    spine.push_back(next.entry);
  }
  return parents;
}

}  // namespace kora
