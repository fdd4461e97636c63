#include "sim/board_description.h"

namespace kora::sim {

std::unique_ptr<MemoryKinds> memory_kinds(const BoardDescription& board) {
  auto kinds = std::make_unique<MemoryKinds>();
  kinds->fill(MemoryRegion::None);
  const auto mark = [&kinds](const AddressRange& range, MemoryRegion::Kind kind) {
    for (unsigned a = range.first; a <= range.last; ++a) (*kinds)[a] = kind;
  };
  if (board.regions.empty()) mark({0x0200, 0xFFFF}, MemoryRegion::Ram);
  for (const MemoryRegion& region : board.regions) mark(region.range, region.kind);
  for (const WriteOnlyDescription& device : board.write_only) {
    mark(device.range, MemoryRegion::Device);
  }
  return kinds;
}

std::bitset<0x10000> loadable_memory(const BoardDescription& board) {
  const std::unique_ptr<MemoryKinds> kinds = memory_kinds(board);
  std::bitset<0x10000> loadable;
  for (std::size_t a = 0; a < kinds->size(); ++a) {
    loadable[a] = (*kinds)[a] == MemoryRegion::Ram || (*kinds)[a] == MemoryRegion::Rom;
  }
  return loadable;
}

}  // namespace kora::sim
