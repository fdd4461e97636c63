#include "symbols/ordered_index.h"

#include <algorithm>
#include <iterator>

namespace kora {

OrderedIndex::Directory::iterator OrderedIndex::leaf_for(Key key) {
  auto it = leaves_.upper_bound(key);
  if (it == leaves_.begin()) {
    // Smaller than every key: the first leaf takes it in front, under its new first key.
    auto node = leaves_.extract(it);
    node.key() = key;
    return leaves_.insert(std::move(node)).position;
  }
  return std::prev(it);
}

OrderedIndex::Directory::iterator OrderedIndex::split(Directory::iterator full) {
  auto upper = std::make_unique<Leaf>();
  Leaf& lower = *full->second;
  const std::size_t kept = lower.count / 2;
  upper->count = lower.count - kept;
  std::copy_n(lower.keys.begin() + kept, upper->count, upper->keys.begin());
  std::copy_n(lower.nodes.begin() + kept, upper->count, upper->nodes.begin());
  const Key first = upper->keys[0];
  auto placed = leaves_.emplace_hint(std::next(full), first, std::move(upper));
  lower.count = kept;
  return placed;
}

OrderedIndex::Neighbours OrderedIndex::insert(Key key, SymbolNode* node) {
  if (leaves_.empty()) {
    auto leaf = std::make_unique<Leaf>();
    leaf->keys[0] = key;
    leaf->nodes[0] = node;
    leaf->count = 1;
    leaves_.emplace(key, std::move(leaf));
    return {};
  }
  auto it = std::prev(leaves_.end());
  if (key < it->second->keys[it->second->count - 1]) it = leaf_for(key);
  if (it->second->count == kLeafSize) {
    const bool behind_all = is_last(it) && key > it->second->keys.back();
    if (behind_all) {
      // Names in ascending order fill one leaf after another.
      auto leaf = std::make_unique<Leaf>();
      Leaf& last = *it->second;
      leaf->keys[0] = key;
      leaf->nodes[0] = node;
      leaf->count = 1;
      leaves_.emplace_hint(leaves_.end(), key, std::move(leaf));
      return {last.nodes[last.count - 1], nullptr};
    }
    auto upper = split(it);
    if (key >= upper->first) it = upper;
  }
  Leaf& leaf = *it->second;
  const auto position = static_cast<std::size_t>(
      std::lower_bound(leaf.keys.begin(), leaf.keys.begin() + leaf.count, key) - leaf.keys.begin());
  // Only a key smaller than all lands in front of its leaf's first key (in the first
  // leaf); a greater key can fall behind its leaf's last one.
  Neighbours neighbours;
  if (position > 0) neighbours.smaller = leaf.nodes[position - 1];
  if (position < leaf.count) {
    neighbours.greater = leaf.nodes[position];
  } else if (!is_last(it)) {
    neighbours.greater = std::next(it)->second->nodes[0];
  }
  std::copy_backward(leaf.keys.begin() + position, leaf.keys.begin() + leaf.count,
                     leaf.keys.begin() + leaf.count + 1);
  std::copy_backward(leaf.nodes.begin() + position, leaf.nodes.begin() + leaf.count,
                     leaf.nodes.begin() + leaf.count + 1);
  leaf.keys[position] = key;
  leaf.nodes[position] = node;
  ++leaf.count;
  return neighbours;
}

}  // namespace kora
