// Placement: where each module's relocatable section goes. Sections are put into memory
// regions (--region; without one, a region from the base to FFFF) in command-line order,
// each into the first region or the one --place names, from the region's start; a section
// that --place puts at an address goes exactly there and the others fill the rest of its
// region around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/image.h"
#include "link/input.h"
#include "link/options.h"

namespace kora::link {

// The regions of a link: those of the command line, or the one from the base to FFFF.
struct Layout {
  std::vector<Region> regions;
  bool implicit = false;  // the one region of --base
};

Layout layout_of(const std::vector<Region>& regions, std::uint16_t base);

// Sets every module's base, region and how it was placed. A --place that names no module
// or more than one, a module placed twice, a section that runs past FFFF, outside every
// region or past the end of its region ("ROM overflows by 12 bytes at io.mpo") are errors;
// after an overflow no further section is placed.
void place_modules(std::vector<InputModule>& modules, const Layout& layout,
                   const std::vector<Placement>& placements, Diagnostics& diagnostics);

// With regions given, every byte written outside all of them is an error naming its
// addresses and the module and record that wrote it.
void check_bytes_in_regions(const Image& image, const std::vector<InputModule>& modules,
                            const Layout& layout, Diagnostics& diagnostics);

}  // namespace kora::link
