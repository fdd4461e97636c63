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

inline SimRun run_sim(const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& args) {
  SimRun run;
  run.files.files = files;
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    run.status = run_simulator(args, run.files, out, err);
  }
  return run;
}

}  // namespace kora::sim::testing
