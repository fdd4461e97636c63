#include "lsp/command_line.h"

#include "lsp/server.h"
#include "tool/arguments.h"
#include "tool/diagnostic_line.h"
#include "tool/version.h"

namespace kora::lsp {
namespace {

constexpr int kStatusUsage = 2;

constexpr char kHelp[] =
    "Usage: kora-lsp [--stdio]\n"
    "The language server of the KORA assembler: the Language Server Protocol on standard\n"
    "input and output, as an editor starts it.\n"
    "  --stdio    Talk on standard input and output (the only way; accepted for clients\n"
    "             that pass it)\n"
    "  --help     Print this help\n"
    "  --version  Print the version\n";

}  // namespace

int run_kora_lsp(const std::vector<std::string>& args, FileSystem& files, InputStream& in,
                 OutputStream& out, OutputStream& err) {
  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  while (const std::optional<Argument> argument = scanner.next()) {
    if (argument->asks_help()) {
      out.write(kHelp);
      return 0;
    }
    if (argument->asks_version()) {
      out.write(version_line("kora-lsp"));
      return 0;
    }
    if (argument->name != "--stdio") {
      err.write(program_diagnostic_line("kora-lsp", Severity::Error,
                                        "unknown argument '" + std::string(argument->text) + "'"));
      err.write(kHelp);
      return kStatusUsage;
    }
  }
  return run_language_server(in, out, err, files);
}

}  // namespace kora::lsp
