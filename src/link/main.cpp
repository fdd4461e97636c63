// kora-link: links VORTAN8 object modules into an image at final addresses.
#include <unistd.h>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "link/disk_file_access.h"
#include "link/linker.h"

int main(int argc, char** argv) {
  kora::link::DiskFileAccess files;
  int status = 1;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = kora::link::run_linker(args, files, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // No output file has been replaced; the message needs no memory.
    std::cout.flush();
    static constexpr char kMessage[] = "kora-link: error: out of memory\n";
    const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    return 1;
  }
  std::cout.flush();
  return std::cout.good() ? status : 1;
}
