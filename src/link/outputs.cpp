#include "link/outputs.h"

#include <memory>
#include <string_view>

#include "objfile/symbol_file.h"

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
  // The labels beside the inputs are read for a symbol file.
  std::vector<std::string> label_files;
  if (!options.symbols.empty()) {
    for (const std::string& path : options.inputs) {
      label_files.push_back(objfile::symbol_file_path(path));
    }
  }
  for (const std::string& path : label_files) {
    inputs.push_back({"symbol file of an input", path, files.identify(path)});
  }
  std::vector<NamedFile> outputs;
  outputs.push_back({"image", options.output, files.identify(options.output)});
  if (!options.map.empty()) outputs.push_back({"map", options.map, files.identify(options.map)});
  if (!options.symbols.empty()) {
    outputs.push_back({"symbol file", options.symbols, files.identify(options.symbols)});
  }
  bool distinct = true;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedFile& output = outputs[i];
    const NamedFile* other = nullptr;
    for (std::size_t j = 0; j < i && other == nullptr; ++j) {
      if (output.is(outputs[j])) other = &outputs[j];
    }
    if (other == nullptr) other = first_same(output, inputs);
    if (other == nullptr) continue;
    diagnostics.error("the " + std::string(output.role) + " " + quoted(output.path) +
                      " is the same file as the " + std::string(other->role) + " " +
                      quoted(other->path));
    distinct = false;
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
