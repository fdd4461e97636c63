// Whole kora-sim runs in memory, for tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "sim/simulator.h"

namespace kora::sim::testing {

struct SimRun {
  int status = -1;
  std::string out;
  std::string err;
  MemoryFileSystem files;
};

// On a file system set up beforehand (full disks, unwritable names).
inline SimRun run_sim_on(MemoryFileSystem files, const std::vector<std::string>& args) {
  SimRun run;
  run.files = std::move(files);
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    run.status = run_simulator(args, run.files, out, err);
  }
  return run;
}

inline SimRun run_sim(const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& args) {
  MemoryFileSystem system;
  system.files = files;
  return run_sim_on(std::move(system), args);
}

}  // namespace kora::sim::testing
