// The kora-dump command line: check, dump or disassemble the object files named on it.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora::dump {

// Runs kora-dump with the arguments behind the program name, its messages in colour as
// --color and the environment decide. Returns 0 when every file was
// read and found sound, 1 when a file could not be read or has a problem, 2 after a usage
// error.
int run_dump(FileSystem& files, OutputStream& out, OutputStream& err,
             const std::vector<std::string>& args,
             const Environment& environment = Environment::empty());

}  // namespace kora::dump
