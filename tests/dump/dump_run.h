// Runs kora-dump in-process on in-memory files, for the object-tool tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dump/command_line.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {

// A file of the object tools' fixtures, byte for byte.
inline std::string fixture(const std::string& name) {
  return read_disk_file(std::string(KORA_FIXTURES_DIR) + "/" + name);
}

struct DumpRun {
  int status = 0;
  std::string out;
  std::string err;
};

// Standard error and the environment as given.
inline DumpRun run_dump(const std::map<std::string, std::string>& files,
                        const std::vector<std::string>& args,
                        const Surroundings& surroundings = {}) {
  DumpRun run;
  MemoryFileSystem memory;
  memory.files.insert(files.begin(), files.end());
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    if (surroundings.err_is_terminal) err.pass_for_terminal();
    MemoryEnvironment environment;
    environment.variables = surroundings.environment;
    run.status = dump::run_dump(memory, out, err, args, environment);
  }
  return run;
}

}  // namespace kora::testing
