#include "link/input.h"

namespace kora::link {

std::vector<InputModule> read_modules(const std::vector<std::string>& paths, FileSystem& files,
                                      Diagnostics& diagnostics) {
  std::vector<InputModule> modules;
  modules.reserve(paths.size());
  for (const std::string& path : paths) {
    objfile::ObjectFileReader reader([&](const objfile::Problem& problem) {
      diagnostics.error(path, problem.line, problem.message);
    });
    std::string reason;
    if (!read_blocks(
            files, path, [&reader](std::string_view block) { return reader.take(block); },
            reason)) {
      diagnostics.error(path, 0, "cannot open: " + reason);
      continue;
    }
    objfile::ObjectFile file = reader.finish();
    if (reader.sound()) modules.push_back({path, std::move(file.module)});
  }
  return modules;
}

}  // namespace kora::link
