// kora: assembles each source file named on the command line.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "driver/disk_platform.h"

int main(int argc, char** argv) {
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  kora::SystemClock clock(std::getenv("SOURCE_DATE_EPOCH"));
  kora::Platform platform{files, clock, out, err};
  int status = 1;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = kora::run_assembler(platform, args);
  } catch (const std::bad_alloc&) {
    // What was written stays; the message needs no memory.
    out.flush();
    err.flush();
    static constexpr char kMessage[] = "KORA: Fatal error, out of memory\n";
    const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    return 1;
  }
  out.flush();
  err.flush();
  return status;
}
