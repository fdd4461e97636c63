// kora-sim: runs VORTAN8 firmware images on a simulated core.
#include "platform/program_main.h"
#include "sim/simulator.h"

int main(int argc, char** argv) {
  return kora::run_program_main(
      argc, argv,
      {"kora-sim: error: out of memory\n", "kora-sim: error: cannot write standard output\n"},
      [](const auto& args, auto& files, auto& out, auto& err) {
        return kora::sim::run_simulator(args, files, out, err);
      });
}
