// An open-addressing hash from packed six-character names to the numbers of their symbol
// nodes: the lookup a name takes on every use, in constant time whatever the tree's shape.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

namespace kora {

class NameHash {
  // One word a slot, eight to a cache line, so that the probe reads no more than it must:
  // a fingerprint of the key above the entry's number plus one; 0 is a free slot.
  using Slot = std::uint64_t;
  static constexpr unsigned kIndexBits = 28;
  static constexpr Slot kIndexMask = (Slot{1} << kIndexBits) - 1;

 public:
  using Key = std::uint64_t;
  using Index = std::uint32_t;
  static constexpr Index kNotFound = ~Index{0};
  // The entries a slot's index field can number.
  static constexpr std::size_t kMaxEntries = (std::size_t{1} << kIndexBits) - 1;

  // The entry of the key, or kNotFound. A slot holds only a fingerprint of its key, so
  // is_key(index) confirms a candidate; the caller reads that entry's node anyway.
  template <typename IsKey>
  Index find(Key key, IsKey is_key) const {
    if (slots_.empty()) return kNotFound;
    const Slot print = fingerprint(key);
    for (std::size_t i = home(key);; i = (i + kProbeStep) & mask()) {
      const Slot slot = slots_[i];
      if (slot == 0) return kNotFound;
      if (slot >> kIndexBits == print) {
        const auto index = static_cast<Index>((slot & kIndexMask) - 1);
        if (is_key(index)) return index;
      }
    }
  }

  // Enters a key that is not present yet as the next entry, and returns its number:
  // entries are numbered 0, 1, 2... in the order they are entered. Growing the table
  // places every entry again by its key, key_of(index). Throws std::bad_alloc past
  // kMaxEntries.
  template <typename KeyOf>
  Index insert(Key key, KeyOf key_of) {
    if (count_ >= kMaxEntries) throw std::bad_alloc();
    if ((count_ + 1) * 2 > slots_.size()) {
      grow();
      for (std::size_t entry = 0; entry < count_; ++entry) {
        place(key_of(static_cast<Index>(entry)), static_cast<Index>(entry));
      }
    }
    const auto index = static_cast<Index>(count_);
    place(key, index);
    ++count_;
    return index;
  }

  std::size_t size() const { return count_; }

  void clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
    shift_ = 64;
  }

 private:
  // The key's high bits after an odd multiplication: two keys with one fingerprint are
  // rare, and is_key tells them apart.
  static Slot fingerprint(Key key) { return (key * 0xD6E8FEB86659FD93ULL) >> kIndexBits; }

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
  void place(Key key, Index index) {
    std::size_t i = home(key);
    while (slots_[i] != 0) i = (i + kProbeStep) & mask();
    slots_[i] = fingerprint(key) << kIndexBits | (Slot{index} + 1);
  }
  // Twice the slots, all free: the caller places the entries again.
  void grow() {
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    std::vector<Slot>().swap(slots_);
    slots_.assign(size, 0);
    shift_ = 64;
    for (std::size_t n = size; n > 1; n >>= 1) --shift_;
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  unsigned shift_ = 64;
};

}  // namespace kora
