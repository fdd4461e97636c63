// kora-link: links VORTAN8 object modules into an image at final addresses.
#include <iostream>
#include <string>
#include <vector>

#include "link/disk_file_access.h"
#include "link/linker.h"

int main(int argc, char** argv) {
  kora::link::DiskFileAccess files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::link::run_linker(args, files, std::cout, std::cerr);
  std::cout.flush();
  return std::cout.good() ? status : 1;
}
