// The symbol file of --symbols: every symbol of the linked image at its final address, one
// a line, sorted by address, in the form nm prints ("F000 T MAIN"): T for a relocatable and
// A for an absolute DEF or SDEF, t and a for a module's other labels, which come from the
// BASE.sym that `kora --symbols` wrote beside BASE.mpo.
#pragma once

#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/input.h"
#include "link/symbol_table.h"
#include "objfile/symbol_file.h"
#include "platform/platform.h"

namespace kora::link {

// For each module, the labels of the BASE.sym beside its object file; none for a module
// without one and for a module of a file of several. A symbol file that cannot be read,
// is not of the format or belongs to another module (its identifier or relocatable size
// differs) is an error naming it.
std::vector<std::vector<objfile::Label>> read_module_labels(const std::vector<InputModule>& modules,
                                                            FileSystem& files,
                                                            Diagnostics& diagnostics);

std::string symbol_listing(const std::vector<InputModule>& modules, const SymbolTable& symbols,
                           const std::vector<std::vector<objfile::Label>>& labels);

}  // namespace kora::link
