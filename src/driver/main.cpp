// kora: assembles each source file named on the command line.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "platform/disk_platform.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  kora::SystemClock clock(std::getenv("SOURCE_DATE_EPOCH"));
  kora::Platform platform{files, clock, out, err};
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::run_unless_out_of_memory(
      out, err, [&] { return kora::run_assembler(platform, args); },
      "KORA: Fatal error, out of memory\n");
  const bool out_failed = !out.flush();
  const bool err_failed = !err.flush();
  return kora::exit_status_after_output(status, out_failed, err_failed,
                                        "KORA: Fatal error, can't write: standard output\n");
}
