// An open-addressing hash from packed six-character names to their symbol nodes: the
// lookup a name takes on every use, in constant time whatever the tree's shape.
#pragma once

#include <cstdint>
#include <vector>

namespace kora {

struct SymbolNode;

class NameHash {
 public:
  using Key = std::uint64_t;

  SymbolNode* find(Key key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = home(key);; i = (i + kProbeStep) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.node == nullptr) return nullptr;
      if (slot.key == key) return slot.node;
    }
  }

  // The key must not be present yet.
  void insert(Key key, SymbolNode* node) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(key, node);
    ++count_;
  }

  void clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
    shift_ = 64;
  }

 private:
  struct Slot {
    Key key = 0;
    SymbolNode* node = nullptr;  // null: the slot is free
  };

  std::size_t mask() const { return slots_.size() - 1; }
  // Fibonacci hashing of all but the last character, plus that character's low six bits,
  // which tell apart every character a name may end in (space, $, digits, letters).
  // Names that differ only in their last character (L0001, L0002, ...) thus lie side by
  // side in one window of 64 slots: neighbouring labels share cache lines, where a hash
  // of the whole name would cost one cold line per label on a large source.
  std::size_t home(Key key) const {
    const auto window = static_cast<std::size_t>(((key >> 8) * 0x9E3779B97F4A7C15ULL) >> shift_);
    return (window + static_cast<std::size_t>(key & 63)) & mask();
  }
  // Odd, so that probing visits every slot; past a window, so that a name pushed out of
  // its window by another does not run into its own neighbours' slots.
  static constexpr std::size_t kProbeStep = 65;
  void place(Key key, SymbolNode* node) {
    std::size_t i = home(key);
    while (slots_[i].node != nullptr) i = (i + kProbeStep) & mask();
    slots_[i] = {key, node};
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    shift_ = 64;
    for (std::size_t n = size; n > 1; n >>= 1) --shift_;
    for (const Slot& slot : old) {
      if (slot.node != nullptr) place(slot.key, slot.node);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  unsigned shift_ = 64;
};

}  // namespace kora
