// kora: assembles each source file named on the command line.
#include <cstdlib>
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
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = kora::run_assembler(platform, args);
  out.flush();
  err.flush();
  return status;
}
