// kora-dump: checks, dumps or disassembles the object files named on the command line.
#include <string>
#include <vector>

#include "driver/disk_platform.h"
#include "dump/command_line.h"

int main(int argc, char** argv) {
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  int status = kora::dump::run_dump(files, out, err, args);
  if (!out.flush() && status == 0) status = 1;
  err.flush();
  return status;
}
