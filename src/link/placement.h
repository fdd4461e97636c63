// Placement: the relocatable sections one after another in command-line order.
#pragma once

#include <cstdint>
#include <vector>

#include "link/diagnostics.h"
#include "link/input.h"

namespace kora::link {

// The first module's section starts at base, each further one where the previous one ends
// (its base plus the size in its header). A section that runs past FFFF is an error naming
// its module and the first address past its end; the modules after it are not placed, as
// none of them could start inside the 64 KiB. Absolute sections stay as they are.
void place_modules(std::vector<InputModule>& modules, std::uint16_t base, Diagnostics& diagnostics);

}  // namespace kora::link
