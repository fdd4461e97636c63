// kora-dump: checks, dumps or disassembles the object files named on the command line.
#include "dump/command_line.h"
#include "platform/disk_platform.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  return kora::run_program_main(
      argc, argv,
      {"kora-dump: error: out of memory\n", "kora-dump: error: cannot write standard output\n"},
      [](const auto& args, auto& files, auto& out, auto& err) {
        const kora::ProcessEnvironment environment;
        return kora::dump::run_dump(files, out, err, args, environment);
      });
}
