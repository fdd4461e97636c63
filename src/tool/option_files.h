// Option files: "@FILE" on a command line stands for the arguments written in FILE, so a
// board's layout can live in one file beside its makefile. Arguments are separated by
// blanks and line ends, '#' starts a comment that runs to the end of its line, and an
// "@FILE" in an option file is read in its turn. Arguments after a "--" of the command line
// are file names and are taken as they are.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora {

// Where an argument was written: a line of an option file, or the command line (file "").
struct ArgumentOrigin {
  std::string file;
  std::size_t line = 0;
};

struct ExpandedArguments {
  std::vector<std::string> args;
  std::vector<ArgumentOrigin> origins;  // one for each of args
  // When an option file cannot be read or includes itself: where ("" and 0 for the command
  // line, else the option file's path and line) and why; "" when every file was read.
  ArgumentOrigin error_at;
  std::string error;
};

ExpandedArguments expand_option_files(const std::vector<std::string>& args, FileSystem& files);

}  // namespace kora
