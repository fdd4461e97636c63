#include "symbols/tree_order.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kora {
namespace {

// A key's least significant byte first, each pass stable: a few passes over the entries
// instead of a comparison sort's many. The bytes are counted in one pass over the entries,
// and a byte that all keys share (where a program's labels share their first characters)
// costs no pass of its own. The numbers below the keys need none: no two keys are equal.
void sort_by_key(std::vector<TreeEntry>& entries) {
  if (entries.empty()) return;
  constexpr std::size_t kKeyBytes = (kTreeKeyBits + 7) / 8;
  constexpr auto byte_shift = [](std::size_t byte) {
    return kEntryBits + 8 * static_cast<unsigned>(byte);
  };
  std::array<std::array<std::size_t, 256>, kKeyBytes> starts{};
  for (const TreeEntry e : entries) {
    for (std::size_t byte = 0; byte < kKeyBytes; ++byte)
      ++starts[byte][e >> byte_shift(byte) & 0xFF];
  }
  std::vector<TreeEntry> sorted(entries.size());
  for (std::size_t byte = 0; byte < kKeyBytes; ++byte) {
    const unsigned shift = byte_shift(byte);
    std::array<std::size_t, 256>& bucket_starts = starts[byte];
    if (bucket_starts[entries.front() >> shift & 0xFF] == entries.size()) continue;
    std::size_t start = 0;
    for (std::size_t& bucket : bucket_starts) start += std::exchange(bucket, start);
    for (const TreeEntry e : entries) sorted[bucket_starts[e >> shift & 0xFF]++] = e;
    entries.swap(sorted);
  }
}

}  // namespace

std::vector<std::uint32_t> tree_parents(std::vector<TreeEntry>& entries) {
  sort_by_key(entries);
  std::vector<std::uint32_t> parents(entries.size(), kNoParent);
  // In key order, the entries that nothing greater seen so far hangs below: each entered
  // after the one beneath it on the stack, whose greater child it is. A new key takes the
  // entries entered after it off the stack; the last one taken is its smaller child.
  std::vector<std::uint32_t> spine;
  for (const TreeEntry sorted_entry : entries) {
    const std::uint32_t next = entry_number(sorted_entry);
    std::uint32_t below = kNoParent;
    while (!spine.empty() && spine.back() > next) {
      below = spine.back();
      spine.pop_back();
    }
    if (below != kNoParent) parents[below] = next;
    if (!spine.empty()) parents[next] = spine.back();
    spine.push_back(next);
  }
  return parents;
}

}  // namespace kora
