#include "link/input.h"

namespace kora::link {

std::vector<InputModule> read_modules(const std::vector<std::string>& paths, FileSystem& files,
                                      Diagnostics& diagnostics) {
  std::vector<InputModule> modules;
  modules.reserve(paths.size());
  for (const std::string& path : paths) {
    std::string text;
    std::string reason;
    const auto gather = [&text](std::string_view block) {
      text += block;
      return true;
    };
    if (!read_blocks(files, path, gather, reason)) {
      diagnostics.error(path, 0, "cannot open: " + reason);
      continue;
    }
    const objfile::ObjectFile file = objfile::read_object_file(text);
    for (const objfile::Problem& problem : file.problems) {
      diagnostics.error(path, problem.line, problem.message);
    }
    if (file.problems.empty()) modules.push_back({path, objfile::interpret(file), 0});
  }
  return modules;
}

}  // namespace kora::link
