// The link map: the modules with their placement and time stamps, the global symbols by
// name and by address, and the occupied address ranges.
#pragma once

#include <string>
#include <vector>

#include "link/image.h"
#include "link/input.h"
#include "link/symbol_table.h"

namespace kora::link {

std::string link_map(const std::vector<InputModule>& modules, const SymbolTable& symbols,
                     const Image& image);

}  // namespace kora::link
