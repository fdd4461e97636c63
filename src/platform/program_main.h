// The frame of every program's main: a closed pipe reported as a write error, the standard
// streams and the file system of the machine, the program's body run under the rule for
// exhausted memory, and the exit status once the standard streams are flushed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kora {

// What a program says, one line on standard error, when a standard stream rule ends it.
struct StreamFailureLines {
  std::string_view out_of_memory;  // "kora-link: error: out of memory\n"
  std::string_view output_failed;  // "kora-link: error: cannot write standard output\n"
};

using ProgramBody = std::function<int(const std::vector<std::string>& args, FileSystem& files,
                                      OutputStream& out, OutputStream& err)>;

int run_program_main(int argc, char** argv, const StreamFailureLines& lines,
                     const ProgramBody& body);

}  // namespace kora
