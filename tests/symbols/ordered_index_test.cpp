// The ordered index of names: the neighbours it reports for each new key and its
// descending walk, against a plain ordered set, for orders that fill, split and re-key
// its leaves in different ways.
#include "symbols/ordered_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "symbols/symbol_table.h"

namespace kora::testing {
namespace {

using Key = OrderedIndex::Key;

struct Order {
  std::string name;
  std::vector<Key> keys;
};

std::vector<Order> orders() {
  constexpr Key kCount = 1000;  // many leaves' worth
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
  // Ascending runs, each smaller than the last: every run enters in front of all keys.
  std::vector<Key> runs;
  for (Key start = kCount - 99; start >= 1; start -= 100) {
    for (Key k = start; k < start + 100; ++k) runs.push_back(k);
    if (start == 1) break;
  }
  return {{"ascending", ascending},
          {"descending", descending},
          {"random", random},
          {"forward", forward},
          {"runs", runs}};
}

TEST(OrderedIndex, ReportsNeighboursAndWalksDescending) {
  for (const Order& order : orders()) {
    SCOPED_TRACE(order.name);
    OrderedIndex index;
    std::set<Key> reference;
    std::deque<SymbolNode> nodes;  // a node's value is its key's position in the order
    std::vector<SymbolNode*> node_of_key(order.keys.size() + 2, nullptr);
    for (const Key key : order.keys) {
      SymbolNode& node = nodes.emplace_back();
      node.value = static_cast<std::uint16_t>(key);
      node_of_key[key] = &node;
      const auto greater = reference.upper_bound(key);
      const SymbolNode* expected_greater =
          greater == reference.end() ? nullptr : node_of_key[*greater];
      const SymbolNode* expected_smaller =
          greater == reference.begin() ? nullptr : node_of_key[*std::prev(greater)];
      const OrderedIndex::Neighbours found = index.insert(key, &node);
      ASSERT_EQ(found.greater, expected_greater) << "key " << key;
      ASSERT_EQ(found.smaller, expected_smaller) << "key " << key;
      reference.insert(key);
    }
    std::vector<Key> walked;
    index.for_each_descending([&](const SymbolNode& node) { walked.push_back(node.value); });
    EXPECT_EQ(walked, std::vector<Key>(reference.rbegin(), reference.rend()));
  }
}

}  // namespace
}  // namespace kora::testing
