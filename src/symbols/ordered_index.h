// The names of a symbol tree in the order of their keys: where a new name falls among the
// names so far, and every name in descending order. The entries stand sorted in leaves of
// up to kLeafSize, found through a small ordered directory of the leaves by their first
// keys: a search touches a few leaves' worth of memory instead of a node per entry.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace kora {

struct SymbolNode;

class OrderedIndex {
 public:
  using Key = std::uint64_t;
  static constexpr std::size_t kLeafSize = 64;

  // The entries next to a key: null where there is none.
  struct Neighbours {
    SymbolNode* smaller = nullptr;
    SymbolNode* greater = nullptr;
  };

  // Adds a key that is not in the index yet, and tells its neighbours there.
  Neighbours insert(Key key, SymbolNode* node);

  template <typename Visit>
  void for_each_descending(Visit visit) const {
    for (auto it = leaves_.end(); it != leaves_.begin();) {
      --it;
      const Leaf& leaf = *it->second;
      for (std::size_t i = leaf.count; i-- > 0;) visit(*leaf.nodes[i]);
    }
  }

  void clear() { leaves_.clear(); }

 private:
  struct Leaf {
    std::size_t count = 0;
    std::array<Key, kLeafSize> keys{};
    std::array<SymbolNode*, kLeafSize> nodes{};
  };
  using Directory = std::map<Key, std::unique_ptr<Leaf>>;

  // The leaf whose keys' range takes the key: the last whose first key is not greater.
  Directory::iterator leaf_for(Key key);
  // Whether a leaf is the last: the map keeps its last node at hand, where stepping past it
  // with std::next would climb the whole height of the map, once for every name entered in
  // ascending order.
  bool is_last(Directory::iterator leaf) const { return leaf == std::prev(leaves_.end()); }
  // Splits a full leaf in two, its upper half moving to a new leaf behind it.
  Directory::iterator split(Directory::iterator full);

  Directory leaves_;  // by the first key of each leaf
};

}  // namespace kora
