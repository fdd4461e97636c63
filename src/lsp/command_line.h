// kora-lsp's command line: --help, --version and --stdio (the only way it talks), then the
// server on the given streams.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora::lsp {

int run_kora_lsp(const std::vector<std::string>& args, FileSystem& files, InputStream& in,
                 OutputStream& out, OutputStream& err);

}  // namespace kora::lsp
