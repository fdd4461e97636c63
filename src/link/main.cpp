// kora-link: links VORTAN8 object modules into an image at final addresses.
#include "link/linker.h"
#include "platform/disk_platform.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  // No output file has been replaced when memory runs out: outputs are put in place last.
  return kora::run_program_main(
      argc, argv,
      {"kora-link: error: out of memory\n", "kora-link: error: cannot write standard output\n"},
      [](const auto& args, auto& files, auto& out, auto& err) {
        const kora::ProcessEnvironment environment;
        return kora::link::run_linker(args, files, out, err, environment);
      });
}
