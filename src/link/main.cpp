// kora-link: links VORTAN8 object modules into an image at final addresses.
#include <string>
#include <vector>

#include "link/linker.h"
#include "platform/disk_platform.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // No output file has been replaced when memory runs out: outputs are put in place last.
  const int status = kora::run_unless_out_of_memory(
      out, err, [&] { return kora::link::run_linker(args, files, out, err); },
      "kora-link: error: out of memory\n");
  const bool out_failed = !out.flush();
  const bool err_failed = !err.flush();
  return kora::exit_status_after_output(status, out_failed, err_failed,
                                        "kora-link: error: cannot write standard output\n");
}
