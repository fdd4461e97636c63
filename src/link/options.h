// The linker's command line: input modules, the image file and its format, the base of the
// relocatable sections, the fill byte of a binary image, the map, the overlap policy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/output_format.h"
#include "tool/colour_option.h"

namespace kora::link {

struct LinkOptions {
  std::vector<std::string> inputs;  // object files in command-line order
  std::string output;               // -o: the image
  // --format, or from the image's extension; set when the command line is sound.
  const OutputFormat* format = nullptr;
  std::uint16_t base = 0;                // --base: where the first module goes
  std::uint8_t fill = 0xFF;              // --fill: gaps of a binary image
  std::string map;                       // --map: "" for none
  bool allow_overlap = false;            // --allow-overlap
  ColourWhen colour = ColourWhen::Auto;  // --color: the messages in colour
  bool help = false;                     // -h, --help
  bool version = false;                  // --version
};

struct CommandLine {
  LinkOptions options;
  std::string error;  // "" when the command line is sound
};

// Options may stand anywhere among the input files; "--" makes every later argument an
// input. A value follows its option as the next argument or after '=' (--base=0x100).
CommandLine parse_command_line(const std::vector<std::string>& args);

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
