// Failures of writing an output, set up alike on the in-memory file system and in a scratch
// directory on disk, so that one table of cases runs through the in-process harness and the
// real program and both must end the same way: the same status and messages, and every file
// as it was before the run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "support/program_run.h"

namespace kora::testing {

struct WriteFault {
  enum class Kind {
    DirectoryInTheWay,  // a directory of the name
    FullDevice,         // a full device of the name (/dev/full), or a symbolic link to one
    ReadOnlyFile,       // a file of the name that the run may not write
    ReadOnlyDirectory,  // a directory of the name that takes no new file
    MissingDirectory,   // no directory of the name
  };
  Kind kind;
  std::string name;
};

struct WriteFailureCase {
  std::string name;
  std::vector<WriteFault> faults;
  std::vector<std::string> args;
  int status = 1;
  std::string out;
  std::string err;
};

using Files = std::map<std::string, std::string>;
// Runs the program in-process on the files with the arguments.
using InProcessRun =
    std::function<ProgramRun(MemoryFileSystem& files, const std::vector<std::string>& args)>;

// Runs every case four times: in-process and as the real program, each over the inputs
// alone and over the inputs with the outputs of an earlier run. A fault on permissions runs
// the program as an unprivileged user and is left out where permissions do not hold.
void expect_write_failures(const std::vector<WriteFailureCase>& cases, const Files& inputs,
                           const Files& earlier_outputs, const InProcessRun& in_process,
                           const std::string& program);

}  // namespace kora::testing
