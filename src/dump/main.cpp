// kora-dump: checks, dumps or disassembles the object files named on the command line.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "driver/disk_platform.h"
#include "dump/command_line.h"

int main(int argc, char** argv) {
  kora::FdOutputStream out(1);
  kora::FdOutputStream err(2);
  kora::DiskFileSystem files;
  int status = 1;
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    status = kora::dump::run_dump(files, out, err, args);
  } catch (const std::bad_alloc&) {
    // What was written stays; the message needs no memory.
    out.flush();
    err.flush();
    static constexpr char kMessage[] = "kora-dump: error: out of memory\n";
    const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
    static_cast<void>(written);
    return 1;
  }
  if (!out.flush() && status == 0) status = 1;
  err.flush();
  return status;
}
