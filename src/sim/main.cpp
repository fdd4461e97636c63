// kora-sim: runs VORTAN8 firmware images on a simulated core.
#include <string>
#include <vector>

#include "platform/disk_platform.h"
#include "platform/standard_streams.h"
#include "sim/simulator.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::sim::run_simulator(args, files, out, err);
  const bool out_failed = !out.flush();
  const bool err_failed = !err.flush();
  return kora::exit_status_after_output(status, out_failed, err_failed,
                                        "kora-sim: error: cannot write standard output\n");
}
