// kora-sim: runs VORTAN8 firmware images on a simulated core.
#include <iostream>
#include <string>
#include <vector>

#include "link/disk_file_access.h"
#include "platform/standard_streams.h"
#include "sim/simulator.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  std::ios::sync_with_stdio(false);
  kora::link::DiskFileAccess files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::sim::run_simulator(args, files, std::cout, std::cerr);
  std::cout.flush();
  return kora::exit_status_after_output(status, !std::cout.good(), !std::cerr.good(),
                                        "kora-sim: error: cannot write standard output\n");
}
