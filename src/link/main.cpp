// kora-link: links VORTAN8 object modules into an image at final addresses.
#include <iostream>
#include <string>
#include <vector>

#include "link/disk_file_access.h"
#include "link/linker.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  kora::report_broken_pipes_as_write_errors();
  kora::link::DiskFileAccess files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::link::run_linker(args, files, std::cout, std::cerr);
  std::cout.flush();
  return kora::exit_status_after_output(status, !std::cout.good(), !std::cerr.good(),
                                        "kora-link: error: cannot write standard output\n");
}
