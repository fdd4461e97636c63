// One run of the linker: command line, modules, placement, symbols, image, outputs.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora::link {

// Links the modules the arguments name and writes the image (and the map) through files;
// messages go to err, in colour as --color and the environment decide, help and version
// texts to out. Returns 0 when the image was written,
// 1 otherwise, and then no output file has been created or replaced, unless the image could
// not be moved into place after the map was (see write_outputs).
int run_linker(const std::vector<std::string>& args, FileSystem& files, OutputStream& out,
               OutputStream& err, const Environment& environment = Environment::empty());

}  // namespace kora::link
