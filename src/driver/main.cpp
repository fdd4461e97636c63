// kora: assembles each source file named on the command line.
#include <cstdlib>

#include "driver/assembler.h"
#include "platform/disk_platform.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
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
