// kora-lsp: the language server, on standard input and output.
#include "lsp/command_line.h"
#include "platform/disk_platform.h"
#include "platform/program_main.h"

int main(int argc, char** argv) {
  return kora::run_program_main(
      argc, argv,
      {"kora-lsp: error: out of memory\n", "kora-lsp: error: cannot write standard output\n"},
      [](const auto& args, auto& files, auto& out, auto& err) {
        const std::unique_ptr<kora::InputStream> in = kora::open_standard_input();
        return kora::lsp::run_kora_lsp(args, files, *in, out, err);
      });
}
