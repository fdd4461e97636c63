// The symbol file of --symbols: every label of the source with its value and whether it is
// relocatable, in the format of objfile/symbol_file.h, so that a linker can list each one at
// its final address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "symbols/symbol_table.h"

namespace kora {

// The file's text for the symbols of one source: the heading with the module's relocatable
// size and 8-character identifier as its object header has them, then every defined symbol
// that is not external, in name order.
std::string symbol_file_text(const SymbolTable& symbols, std::string_view program_id,
                             std::uint16_t relocatable_size);

}  // namespace kora
