// Names packed into integers (six characters, the first highest) looked up in slots filled
// when compiling.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace kora {

// Fibonacci hashing into open-addressed slots, several times the entries, so that a lookup,
// found or not, mostly ends at its first slot. The payload stands in the slot itself: a
// lookup loads one slot.
template <typename Payload, std::size_t kSlotCount>
class PackedNameTable {
  static_assert(std::has_single_bit(kSlotCount));

 public:
  // Not for a key that is already in the table.
  constexpr void insert(std::uint64_t key, const Payload& payload) {
    std::size_t slot = home_slot(key);
    while (slots_[slot].filled) slot = (slot + 1) % kSlotCount;
    slots_[slot] = {key, payload, true};
  }

  // The payload of the key, or null.
  constexpr const Payload* find(std::uint64_t key) const {
    for (std::size_t slot = home_slot(key);; slot = (slot + 1) % kSlotCount) {
      const Slot& candidate = slots_[slot];
      if (!candidate.filled) return nullptr;
      if (candidate.key == key) return &candidate.payload;
    }
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    Payload payload{};
    bool filled = false;
  };

  static constexpr std::size_t home_slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >>
                                    (64 - std::countr_zero(kSlotCount)));
  }

  std::array<Slot, kSlotCount> slots_{};
};

}  // namespace kora
