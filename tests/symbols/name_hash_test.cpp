// The hash from packed names to entry numbers: every entry found again through the table's
// growth, absent keys not found, and a candidate whose fingerprint matches but whose entry
// holds another key passed over.
#include "symbols/name_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "symbols/symbol_table.h"

namespace kora::testing {
namespace {

using Key = NameHash::Key;
using Index = NameHash::Index;

// The entries' keys by number, as the symbol table keeps them in its nodes.
struct Entries {
  NameHash hash;
  std::vector<Key> keys;

  Index enter(Key key) {
    const Index index = hash.insert(key, [&](Index entry) { return keys[entry]; });
    EXPECT_EQ(index, keys.size());
    keys.push_back(key);
    return index;
  }
  Index find(Key key) const {
    return hash.find(key, [&](Index entry) { return keys[entry] == key; });
  }
};

std::string label(int n) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name = "L     ";
  for (int i = 5; i >= 1; --i, n /= 36) name[static_cast<std::size_t>(i)] = kDigits[n % 36];
  return name;
}

TEST(NameHash, FindsEveryEntryThroughGrowth) {
  // Labels that differ in their last characters crowd one window; random keys do not.
  std::vector<Key> present;
  std::vector<Key> absent;
  std::mt19937_64 random(5);
  for (int n = 0; n < 6000; ++n) {
    present.push_back(SymbolTable::key_of(label(2 * n).c_str()));
    absent.push_back(SymbolTable::key_of(label(2 * n + 1).c_str()));
    present.push_back(random() >> 16);
  }
  Entries entries;
  for (const Key key : present) entries.enter(key);
  for (std::size_t i = 0; i < present.size(); ++i) {
    ASSERT_EQ(entries.find(present[i]), i) << std::hex << present[i];
  }
  for (const Key key : absent) EXPECT_EQ(entries.find(key), NameHash::kNotFound) << std::hex << key;
}

TEST(NameHash, PassesOverACandidateThatHoldsAnotherKey) {
  Entries entries;
  const Key key = SymbolTable::key_of("ALPHA   ");
  entries.enter(key);
  EXPECT_EQ(entries.hash.find(key, [](Index) { return false; }), NameHash::kNotFound);
  EXPECT_EQ(entries.find(key), 0u);
}

}  // namespace
}  // namespace kora::testing
