// The modules of a link: each object file read, checked record by record and interpreted,
// with the base address that placement gives its relocatable section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "objfile/module.h"
#include "platform/platform.h"

namespace kora::link {

// How placement chose a module's base: next in its region, at the address of a --place, or
// next in the region of a --place.
enum class PlacedBy : std::uint8_t { Order, Address, Region };

inline constexpr std::size_t kNoRegion = static_cast<std::size_t>(-1);

struct InputModule {
  std::string path;
  // The module's identifier when its file holds several ("" for a file of one).
  std::string member;
  objfile::Module module;
  std::uint16_t base = 0;          // set by placement
  std::size_t region = kNoRegion;  // index of the region its section went into
  PlacedBy placed_by = PlacedBy::Order;
  std::string pulled_by;  // of a library module: the unresolved name it was linked for

  // The file, or "io.lib(PUTS)" for a module of a file of several.
  std::string label() const;
};

// Reads every file in order, each holding one module or several one after another, and
// reports each one that cannot be read and every problem of every record, with its line in
// the file. The result is complete only when nothing was reported.
std::vector<InputModule> read_modules(const std::vector<std::string>& paths, FileSystem& files,
                                      Diagnostics& diagnostics);

}  // namespace kora::link
