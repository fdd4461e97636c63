#include "link/linker.h"

#include <utility>

#include "link/diagnostics.h"
#include "link/image.h"
#include "link/image_writers.h"
#include "link/input.h"
#include "link/map_file.h"
#include "link/options.h"
#include "link/placement.h"
#include "link/symbol_table.h"

namespace kora::link {
namespace {

// The S0 record's text: the first module's identifier without its padding.
std::string identifier_of(const std::vector<InputModule>& modules) {
  return objfile::trim_name(modules.front().module.identifier);
}

// Writes every output to a temporary file first and renames them into place only when all
// of them were written; when a write or a rename fails, the temporary files and the outputs
// already renamed are removed, so a failed link leaves no output behind.
bool write_outputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                   FileAccess& files, Diagnostics& diagnostics) {
  std::vector<std::pair<std::string, std::string>> staged;  // temporary, final
  std::string reason;
  for (const auto& [path, contents] : outputs) {
    const std::string temporary = files.write_temporary(path, contents, reason);
    if (temporary.empty()) {
      diagnostics.error(path, 0, "cannot write: " + reason);
      for (const auto& written : staged) files.remove(written.first);
      return false;
    }
    staged.emplace_back(temporary, path);
  }
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (files.rename(staged[i].first, staged[i].second, reason)) continue;
    diagnostics.error(staged[i].second, 0, "cannot write: " + reason);
    for (std::size_t k = 0; k < staged.size(); ++k) {
      files.remove(k < i ? staged[k].second : staged[k].first);
    }
    return false;
  }
  return true;
}

}  // namespace

int run_linker(const std::vector<std::string>& args, FileAccess& files, std::ostream& out,
               std::ostream& err) {
  const CommandLine command_line = parse_command_line(args);
  const LinkOptions& options = command_line.options;
  Diagnostics diagnostics(err);
  if (options.help) {
    out << help_text();
    return 0;
  }
  if (options.version) {
    out << version_text();
    return 0;
  }
  if (!command_line.error.empty()) {
    diagnostics.error(command_line.error);
    err << usage_line();
    return 1;
  }

  std::vector<InputModule> modules = read_modules(options.inputs, files, diagnostics);
  if (diagnostics.error_count() != 0) return 1;
  place_modules(modules, options.base);

  const SymbolTable symbols = SymbolTable::build(modules, diagnostics);
  const std::vector<std::vector<std::uint16_t>> references =
      resolve_references(modules, symbols, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  const Image image = load_image(modules, references, options.allow_overlap, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  std::vector<std::pair<std::string, std::string>> outputs;  // the image last
  if (!options.map.empty()) outputs.emplace_back(options.map, link_map(modules, symbols, image));
  outputs.emplace_back(options.output,
                       write_image(image, options.format, identifier_of(modules), options.fill));
  return write_outputs(outputs, files, diagnostics) ? 0 : 1;
}

}  // namespace kora::link
