// Placement: the relocatable sections one after another in command-line order.
#pragma once

#include <cstdint>
#include <vector>

#include "link/input.h"

namespace kora::link {

// The first module's section starts at base, each further one where the previous one ends
// (its base plus the size in its header), modulo 65536. Absolute sections stay as they are.
void place_modules(std::vector<InputModule>& modules, std::uint16_t base);

}  // namespace kora::link
