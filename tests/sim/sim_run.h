// Whole kora-sim runs in memory, for tests.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/memory_file_access.h"
#include "sim/simulator.h"

namespace kora::sim::testing {

struct SimRun {
  int status = -1;
  std::string out;
  std::string err;
  link::MemoryFileAccess files;
};

inline SimRun run_sim(const std::map<std::string, std::string>& files,
                      const std::vector<std::string>& args) {
  SimRun run;
  run.files.files = files;
  std::ostringstream out;
  std::ostringstream err;
  run.status = run_simulator(args, run.files, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace kora::sim::testing
