// The link map: the modules with their placement and time stamps, the regions with what
// they hold and the section of each module in its region, the global symbols by name and by
// address, and the occupied address ranges.
#pragma once

#include <string>
#include <vector>

#include "link/image.h"
#include "link/input.h"
#include "link/placement.h"
#include "link/symbol_table.h"

namespace kora::link {

std::string link_map(const std::vector<InputModule>& modules, const Layout& layout,
                     const SymbolTable& symbols, const Image& image);

}  // namespace kora::link
