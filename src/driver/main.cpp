// kora: assembles each source file named on the command line.
#include <malloc.h>

#include <cstdlib>

#include "driver/assembler.h"
#include "platform/disk_platform.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  // A large source's tables grow by tens of MiB, a block of 64 KiB at a time, and go only
  // when the assembly ends: a heap grown 16 MiB at a step and never given back spares a
  // system call every other block. Pages that are not written are never taken.
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return kora::run_program_main(
      argc, argv,
      {"KORA: Fatal error, out of memory\n", "KORA: Fatal error, can't write: standard output\n"},
      [](const auto& args, auto& files, auto& out, auto& err) {
        kora::SystemClock clock(std::getenv("SOURCE_DATE_EPOCH"));
        const kora::ProcessEnvironment environment;
        kora::Platform platform{files, clock, out, err, environment};
        return kora::run_assembler(platform, args);
      });
}
