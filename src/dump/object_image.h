// A module's contents as the memory it describes: one segment per load address, holding
// the bytes that follow it and the words that a linker still has to relocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "objfile/module.h"

namespace kora::dump {

// A word of a segment that is relocated: by the module's base, or as an external's address.
struct RelocatedWord {
  std::size_t offset = 0;  // of its high byte within the segment
  bool external = false;
  std::uint16_t reference = 0;  // REF number of an external word
  std::uint16_t value = 0;      // the word as written: the value, or an external's offset
};

struct Segment {
  bool absolute = false;
  std::uint16_t start = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<RelocatedWord> words;  // in offset order

  std::uint16_t address(std::size_t offset) const {
    return static_cast<std::uint16_t>(start + offset);
  }
  // The relocated word whose high byte is at the offset, or null.
  const RelocatedWord* word_at(std::size_t offset) const;
  // True when the byte at the offset belongs to a relocated word.
  bool relocated(std::size_t offset) const;
};

// Data before the first load address belongs to the relocatable section from 0.
std::vector<Segment> build_segments(const objfile::Module& module);

// The name of a REF number, or "" when the module declares no such reference.
std::string reference_name(const objfile::Module& module, std::uint16_t reference);

}  // namespace kora::dump
