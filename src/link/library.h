// Libraries: files of modules one after another (object files joined with `cat`), of which
// a link takes only the modules it needs.
#pragma once

#include <vector>

#include "link/input.h"

namespace kora::link {

// Appends to modules each library module that defines (DEF or SDEF) a name that the
// modules so far refer to and none defines, with that name as pulled_by, in the order the
// libraries hold them, and again until no module is added; the others are left out.
void pull_library_modules(std::vector<InputModule>& modules,
                          std::vector<InputModule>& library_modules);

}  // namespace kora::link
