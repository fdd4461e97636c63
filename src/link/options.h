// The linker's command line: input modules, the image file and its format, the base of the
// relocatable sections, the fill byte of a binary image, the map, the overlap policy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/output_format.h"
#include "tool/option_files.h"

namespace kora::link {

// --region NAME=START-END: a memory area that relocatable sections are put into.
struct Region {
  std::string name;
  std::uint16_t first = 0;
  std::uint16_t last = 0;  // inclusive
  ArgumentOrigin origin;
};

// --place MODULE=ADDRESS or MODULE=REGION: where one module's relocatable section goes.
struct Placement {
  std::string module;  // a file name as given or without its directory, or an identifier
  std::optional<std::uint16_t> address;
  std::string region;  // when no address is given
  ArgumentOrigin origin;
};

struct LinkOptions {
  std::vector<std::string> inputs;     // object files in command-line order
  std::vector<std::string> libraries;  // --library: files of modules linked when needed
  std::string output;                  // -o: the image
  // --format, or from the image's extension; set when the command line is sound.
  const OutputFormat* format = nullptr;
  std::uint16_t base = 0;             // --base: where the first module goes
  std::vector<Region> regions;        // in command-line order, none overlapping another
  std::vector<Placement> placements;  // each region named is one of regions
  std::uint8_t fill = 0xFF;           // --fill: gaps of a binary image
  std::string map;                    // --map: "" for none
  std::string symbols;                // --symbols: "" for none
  bool allow_overlap = false;         // --allow-overlap
  bool help = false;                  // -h, --help
  bool version = false;               // --version
};

struct CommandLine {
  LinkOptions options;
  std::string error;        // "" when the command line is sound
  ArgumentOrigin error_at;  // where the argument the error is about was written
};

// Options may stand anywhere among the input files; "--" makes every later argument an
// input. A value follows its option as the next argument or after '=' (--base=0x100).
// origins, when given, tell for each argument the option file line it came from.
CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::vector<ArgumentOrigin>& origins = {});

// A number in the assembler's hex form (">F000"), in C's (0xF000, 0XF000) or in decimal;
// nullopt when the text is none of these or the value is above max.
std::optional<unsigned> parse_number(std::string_view text, unsigned max);

// A name or value in a message, between quotes: 'rom.hex'.
std::string quoted(std::string_view text);

// The help text (for standard output) and the one-line reminder after a usage error.
std::string help_text();
std::string_view usage_line();
std::string version_text();

}  // namespace kora::link
