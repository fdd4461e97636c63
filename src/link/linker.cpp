#include "link/linker.h"

#include "link/diagnostics.h"
#include "link/image.h"
#include "link/input.h"
#include "link/library.h"
#include "link/map_file.h"
#include "link/options.h"
#include "link/outputs.h"
#include "link/placement.h"
#include "link/symbol_listing.h"
#include "link/symbol_table.h"
#include "text/columns.h"

namespace kora::link {
namespace {

// The S0 record's text: the first module's identifier without its padding.
std::string identifier_of(const std::vector<InputModule>& modules) {
  return without_padding(modules.front().module.identifier);
}

}  // namespace

int run_linker(const std::vector<std::string>& args, FileSystem& files, OutputStream& out,
               OutputStream& err) {
  Diagnostics diagnostics(err);
  const ExpandedArguments expanded = expand_option_files(args, files);
  if (!expanded.error.empty()) {
    diagnostics.error(expanded.error_at.file, expanded.error_at.line, expanded.error);
    return 1;
  }
  const CommandLine command_line = parse_command_line(expanded.args, expanded.origins);
  const LinkOptions& options = command_line.options;
  if (options.help) {
    out.write(help_text());
    return 0;
  }
  if (options.version) {
    out.write(version_text());
    return 0;
  }
  if (!command_line.error.empty()) {
    diagnostics.error(command_line.error_at.file, command_line.error_at.line, command_line.error);
    err.write(usage_line());
    err.flush();
    return 1;
  }

  if (!outputs_are_distinct(options, files, diagnostics)) return 1;

  std::vector<InputModule> modules = read_modules(options.inputs, files, diagnostics);
  std::vector<InputModule> library_modules = read_modules(options.libraries, files, diagnostics);
  if (diagnostics.error_count() != 0) return 1;
  for (InputModule& input : library_modules) input.member = input.module.identifier;
  pull_library_modules(modules, library_modules);
  std::vector<std::vector<objfile::Label>> labels;
  if (!options.symbols.empty()) labels = read_module_labels(modules, files, diagnostics);
  if (diagnostics.error_count() != 0) return 1;
  // The symbols are checked even when placement failed: their names do not depend on it.
  const Layout layout = layout_of(options.regions, options.base);
  place_modules(modules, layout, options.placements, diagnostics);

  const SymbolTable symbols = SymbolTable::build(modules, diagnostics);
  const std::vector<std::vector<std::uint16_t>> references =
      resolve_references(modules, symbols, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  const Image image = load_image(modules, references, options.allow_overlap, diagnostics);
  check_bytes_in_regions(image, modules, layout, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  std::vector<Output> outputs;  // the image last
  if (!options.map.empty())
    outputs.push_back({options.map, link_map(modules, layout, symbols, image)});
  if (!options.symbols.empty()) {
    outputs.push_back({options.symbols, symbol_listing(modules, symbols, labels)});
  }
  const std::string identifier = identifier_of(modules);
  outputs.push_back({options.output, options.format->write(image, {identifier, options.fill})});
  return write_outputs(outputs, files, diagnostics) ? 0 : 1;
}

}  // namespace kora::link
