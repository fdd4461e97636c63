#include "link/linker.h"

#include "link/diagnostics.h"
#include "link/image.h"
#include "link/input.h"
#include "link/map_file.h"
#include "link/options.h"
#include "link/outputs.h"
#include "link/placement.h"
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
               OutputStream& err, const Environment& environment) {
  const CommandLine command_line = parse_command_line(args);
  const LinkOptions& options = command_line.options;
  Diagnostics diagnostics(err, {.colour = colour_wanted(options.colour, err, environment)});
  if (options.help) {
    out.write(help_text());
    return 0;
  }
  if (options.version) {
    out.write(version_text());
    return 0;
  }
  if (!command_line.error.empty()) {
    diagnostics.error(command_line.error);
    err.write(usage_line());
    err.flush();
    return 1;
  }

  if (!outputs_are_distinct(options, files, diagnostics)) return 1;

  std::vector<InputModule> modules = read_modules(options.inputs, files, diagnostics);
  if (diagnostics.error_count() != 0) return 1;
  // The symbols are checked even when placement failed: their names do not depend on it.
  place_modules(modules, options.base, diagnostics);

  const SymbolTable symbols = SymbolTable::build(modules, diagnostics);
  const std::vector<std::vector<std::uint16_t>> references =
      resolve_references(modules, symbols, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  const Image image = load_image(modules, references, options.allow_overlap, diagnostics);
  if (diagnostics.error_count() != 0) return 1;

  std::vector<Output> outputs;  // the image last
  if (!options.map.empty()) outputs.push_back({options.map, link_map(modules, symbols, image)});
  const std::string identifier = identifier_of(modules);
  outputs.push_back({options.output, options.format->write(image, {identifier, options.fill})});
  return write_outputs(outputs, files, diagnostics) ? 0 : 1;
}

}  // namespace kora::link
