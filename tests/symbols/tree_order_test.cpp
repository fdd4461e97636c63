// The tree shape worked out from sorted keys: each entry's parent against a binary search
// tree built by inserting the keys one at a time, for orders that make chains, bushes and
// runs entering in front of all keys.
#include "symbols/tree_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kora::testing {
namespace {

using Key = std::uint64_t;

struct Order {
  std::string name;
  std::vector<Key> keys;  // in the order of entry
};

std::vector<Order> orders() {
  constexpr Key kCount = 1000;
  std::vector<Key> ascending(kCount);
  std::iota(ascending.begin(), ascending.end(), Key{1});
  std::vector<Key> descending(ascending.rbegin(), ascending.rend());
  std::vector<Key> random = ascending;
  std::shuffle(random.begin(), random.end(), std::mt19937(7));
  // Labels in ascending order, each fourth one used a hundred labels before it is defined.
  std::vector<Key> forward;
  std::set<Key> seen;
  for (Key k = 1; k <= kCount; ++k) {
    if (k % 4 == 0 && k + 100 <= kCount && seen.insert(k + 100).second) forward.push_back(k + 100);
    if (seen.insert(k).second) forward.push_back(k);
  }
  // Ascending runs, each smaller than the last.
  std::vector<Key> runs;
  for (Key start = kCount - 99;; start -= 100) {
    for (Key k = start; k < start + 100; ++k) runs.push_back(k);
    if (start == 1) break;
  }
  // Keys that differ in every bit an entry holds, as names do.
  std::vector<Key> wide;
  std::mt19937_64 random_keys(11);
  for (std::set<Key> taken; wide.size() < kCount;) {
    const Key key = random_keys() >> (64 - kTreeKeyBits);
    if (taken.insert(key).second) wide.push_back(key);
  }
  return {{"ascending", ascending},
          {"wide", wide},
          {"descending", descending},
          {"random", random},
          {"forward", forward},
          {"runs", runs},
          {"one", {5}}};
}

// The parent of each entry when the keys are inserted one by one from the root down.
std::vector<std::uint32_t> inserted_parents(const std::vector<Key>& keys) {
  std::map<Key, std::uint32_t> entry_of;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> children;  // smaller, greater
  std::vector<std::uint32_t> parents(keys.size(), kNoParent);
  for (std::uint32_t entry = 0; entry < keys.size(); ++entry) {
    entry_of[keys[entry]] = entry;
    children[entry] = {kNoParent, kNoParent};
    if (entry == 0) continue;
    std::uint32_t at = 0;
    for (;;) {
      std::uint32_t& next = keys[entry] < keys[at] ? children[at].first : children[at].second;
      if (next == kNoParent) {
        next = entry;
        parents[entry] = at;
        break;
      }
      at = next;
    }
  }
  return parents;
}

TEST(TreeOrder, ParentsAreThoseOfInsertionOneByOne) {
  for (const Order& order : orders()) {
    SCOPED_TRACE(order.name);
    std::vector<TreeEntry> entries;
    for (std::uint32_t entry = 0; entry < order.keys.size(); ++entry) {
      entries.push_back(tree_entry(order.keys[entry], entry));
    }
    std::shuffle(entries.begin(), entries.end(), std::mt19937(3));
    const std::vector<std::uint32_t> parents = tree_parents(entries);
    EXPECT_EQ(parents, inserted_parents(order.keys));
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
  }
}

}  // namespace
}  // namespace kora::testing
