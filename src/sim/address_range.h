// A range of addresses, both ends included.
#pragma once

#include <cstdint>

namespace kora::sim {

struct AddressRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;  // inclusive

  bool contains(std::uint16_t address) const { return address >= first && address <= last; }
  bool overlaps(const AddressRange& other) const {
    return first <= other.last && other.first <= last;
  }
};

}  // namespace kora::sim
