#include "link/input.h"

#include "objfile/module_sequence.h"

namespace kora::link {

std::string InputModule::label() const {
  return member.empty() ? path : objfile::module_label(path, module);
}

std::vector<InputModule> read_modules(const std::vector<std::string>& paths, FileSystem& files,
                                      Diagnostics& diagnostics) {
  std::vector<InputModule> modules;
  modules.reserve(paths.size());
  for (const std::string& path : paths) {
    objfile::ModuleSequenceReader reader(
        [&](const objfile::Problem& problem, const std::string& member) {
          diagnostics.error(member.empty() ? path : objfile::module_label(path, member),
                            problem.line, problem.message);
        });
    std::string reason;
    if (!read_blocks(
            files, path, [&reader](std::string_view block) { return reader.take(block); },
            reason)) {
      diagnostics.error(path, 0, "cannot open: " + reason);
      continue;
    }
    std::vector<objfile::SequencedModule> read = reader.finish();
    if (!reader.sound()) continue;
    for (objfile::SequencedModule& sequenced : read) {
      InputModule input;
      input.path = path;
      input.module = std::move(sequenced.file.module);
      if (read.size() > 1) input.member = input.module.identifier;
      modules.push_back(std::move(input));
    }
  }
  return modules;
}

}  // namespace kora::link
