// The 64 KiB memory image: every byte the modules' data fields write, with the module and
// the record that wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/diagnostics.h"
#include "link/input.h"

namespace kora::link {

class Image {
 public:
  static constexpr std::size_t kSize = 0x10000;

  Image() : bytes_(kSize, 0), owner_(kSize, kFree), line_(kSize, 0) {}

  bool written(std::uint16_t address) const { return owner_[address] != kFree; }
  std::uint8_t byte(std::uint16_t address) const { return bytes_[address]; }
  // Index of the module that wrote the byte; meaningful only when it is written.
  std::size_t owner(std::uint16_t address) const { return owner_[address]; }
  std::size_t line(std::uint16_t address) const { return line_[address]; }
  void put(std::uint16_t address, std::uint8_t value, std::size_t module, std::size_t line) {
    bytes_[address] = value;
    owner_[address] = module;
    line_[address] = line;
  }

  bool empty() const;

  struct Range {
    std::uint16_t first = 0;
    std::uint16_t last = 0;  // inclusive
    std::size_t owner = 0;
  };
  // The runs of consecutive written bytes in address order, a new run wherever the writing
  // module changes.
  std::vector<Range> ranges() const;

  struct Chunk {
    std::uint16_t address = 0;
    std::vector<std::uint8_t> bytes;
  };
  // The written bytes as records of at most 16 consecutive bytes, none crossing a multiple
  // of 16, in address order.
  std::vector<Chunk> chunks() const;

 private:
  static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> owner_;
  std::vector<std::size_t> line_;
};

// Fills the image from every module's data fields, from the module's current load address:
// 9 sets it, A sets it relative to the module's base; B writes two bytes, C a word plus the
// base, E an external's address plus the offset, * one byte; all modulo 65536. A byte written
// twice is an error naming the address and both modules, or with allow_overlap a warning, the
// later write winning. Data before the first load address go to the module's base.
Image load_image(const std::vector<InputModule>& modules,
                 const std::vector<std::vector<std::uint16_t>>& references, bool allow_overlap,
                 Diagnostics& diagnostics);

}  // namespace kora::link
