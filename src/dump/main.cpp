// kora-dump: checks, dumps or disassembles the object files named on the command line.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "dump/command_line.h"
#include "platform/disk_platform.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::run_unless_out_of_memory(
      out, err, [&] { return kora::dump::run_dump(files, out, err, args); },
      "kora-dump: error: out of memory\n");
  const bool out_failed = !out.flush();
  const bool err_failed = !err.flush();
  return kora::exit_status_after_output(status, out_failed, err_failed,
                                        "kora-dump: error: cannot write standard output\n");
}
