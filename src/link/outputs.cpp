#include "link/outputs.h"

#include <memory>
#include <string_view>

namespace kora::link {
namespace {

struct NamedFile {
  std::string_view role;  // "image", "map", "input"
  const std::string& path;
  FileIdentity identity;

  // A special file is written in place, output after output: two outputs (or an output and
  // an input) in one terminal or in /dev/null take nothing from each other.
  bool is(const NamedFile& other) const { return identity.same_file_as(other.identity); }
};

const NamedFile* first_same(const NamedFile& file, const std::vector<NamedFile>& others) {
  for (const NamedFile& other : others) {
    if (file.is(other)) return &other;
  }
  return nullptr;
}

}  // namespace

bool outputs_are_distinct(const LinkOptions& options, FileSystem& files, Diagnostics& diagnostics) {
  std::vector<NamedFile> inputs;
  inputs.reserve(options.inputs.size() + options.libraries.size());
  for (const std::string& path : options.inputs) {
    inputs.push_back({"input", path, files.identify(path)});
  }
  for (const std::string& path : options.libraries) {
    inputs.push_back({"library", path, files.identify(path)});
  }
  bool distinct = true;
  auto refuse = [&](const NamedFile& output, const NamedFile& other) {
    diagnostics.error("the " + std::string(output.role) + " " + quoted(output.path) +
                      " is the same file as the " + std::string(other.role) + " " +
                      quoted(other.path));
    distinct = false;
  };
  const NamedFile image{"image", options.output, files.identify(options.output)};
  if (const NamedFile* input = first_same(image, inputs)) refuse(image, *input);
  if (!options.map.empty()) {
    const NamedFile map{"map", options.map, files.identify(options.map)};
    if (map.is(image)) {
      refuse(map, image);
    } else if (const NamedFile* input = first_same(map, inputs)) {
      refuse(map, *input);
    }
  }
  return distinct;
}

bool write_outputs(const std::vector<Output>& outputs, FileSystem& files,
                   Diagnostics& diagnostics) {
  // Every target is checked before anything is written: a staged file exists only for a
  // target that can be replaced. Files dropped on a failure are abandoned.
  std::vector<std::unique_ptr<OutputFile>> staged;
  bool all_staged = true;
  for (const Output& output : outputs) {
    std::string reason;
    staged.push_back(files.open_write(output.path, reason));
    if (staged.back()) continue;
    diagnostics.error(output.path, 0, "cannot write: " + reason);
    all_staged = false;
  }
  if (!all_staged) return false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    staged[i]->write(outputs[i].contents);
    if (staged[i]->finish()) continue;
    diagnostics.error(outputs[i].path, 0, "cannot write: " + staged[i]->reason());
    return false;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (staged[i]->commit()) continue;
    diagnostics.error(outputs[i].path, 0, "cannot write: " + staged[i]->reason());
    return false;
  }
  return true;
}

}  // namespace kora::link
