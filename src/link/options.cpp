#include "link/options.h"

#include "text/hex.h"
#include "tool/arguments.h"
#include "tool/version.h"

namespace kora::link {
namespace {

// The options that take a value, by every name they go by.
enum class Valued { None, Output, Format, Base, Fill, Map, Colour };

Valued valued_option(std::string_view name) {
  if (name == "-o" || name == "--output") return Valued::Output;
  if (name == "--format") return Valued::Format;
  if (name == "--base") return Valued::Base;
  if (name == "--fill") return Valued::Fill;
  if (name == "--map") return Valued::Map;
  if (name == kColourOption) return Valued::Colour;
  return Valued::None;
}

}  // namespace

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::optional<unsigned> parse_number(std::string_view text, unsigned max) {
  int radix = 10;
  for (const std::string_view prefix : {">", "0x", "0X"}) {
    if (!text.starts_with(prefix)) continue;
    radix = 16;
    text.remove_prefix(prefix.size());
    break;
  }
  const std::optional<unsigned> value = parse_digits<unsigned>(text, radix);
  if (!value || *value > max) return std::nullopt;
  return value;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  LinkOptions& options = result.options;
  const OutputFormat* format = nullptr;
  auto fail = [&result](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };

  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  while (const std::optional<Argument> argument = scanner.next()) {
    if (!argument->option) {
      options.inputs.emplace_back(argument->text);
      continue;
    }
    const std::string_view name = argument->name;
    const bool help = name == "-h" || argument->asks_help();
    if (help || argument->asks_version() || name == "--allow-overlap") {
      if (argument->value) {
        fail("option " + quoted(name) + " takes no value");
      } else if (help) {
        options.help = true;
      } else if (argument->asks_version()) {
        options.version = true;
      } else {
        options.allow_overlap = true;
      }
      continue;
    }
    const Valued kind = valued_option(name);
    if (kind == Valued::None) {
      fail("unknown option " + quoted(argument->text));
      continue;
    }
    const std::optional<std::string_view> given = scanner.value_of(*argument);
    if (!given) {
      fail("option " + quoted(name) + " needs a value");
      continue;
    }
    const std::string value(*given);
    switch (kind) {
      case Valued::Output: options.output = value; break;
      case Valued::Map: options.map = value; break;
      case Valued::Format:
        format = format_named(value);
        if (!format) fail("unknown format " + quoted(value) + "; use " + format_names());
        break;
      case Valued::Base:
        if (const auto base = parse_number(value, 0xFFFF)) {
          options.base = static_cast<std::uint16_t>(*base);
        } else {
          fail("invalid address " + quoted(value) +
               " for --base; give 0 to FFFF as >F000, 0xF000 or decimal");
        }
        break;
      case Valued::Fill:
        if (const auto fill = parse_number(value, 0xFF)) {
          options.fill = static_cast<std::uint8_t>(*fill);
        } else {
          fail("invalid byte " + quoted(value) +
               " for --fill; give 0 to FF as >FF, 0xFF or decimal");
        }
        break;
      case Valued::Colour:
        if (const auto when = colour_when(value)) {
          options.colour = *when;
        } else {
          fail("invalid value " + quoted(value) + " for --color; give auto, always or never");
        }
        break;
      case Valued::None: break;
    }
  }
  if (options.help || options.version) {
    result.error.clear();
    return result;
  }
  if (!result.error.empty()) return result;

  if (options.inputs.empty()) {
    fail("no input files");
  } else if (options.output.empty()) {
    fail("no output file; name it with -o FILE");
  } else if (options.output == options.map) {
    fail("the image and the map would both be " + quoted(options.output));
  } else if (!format) {
    format = format_of_path(options.output);
    if (!format) {
      fail("cannot tell the format of " + quoted(options.output) +
           " from its extension; give --format " + format_names());
    }
  }
  options.format = format;
  return result;
}

std::string help_text() {
  return "Usage: kora-link [options] -o FILE OBJECT...\n"
         "Links VORTAN8 object modules (.mpo) into one image at final addresses.\n"
         "\n"
         "Options:\n"
         "  -o, --output FILE  the image to write\n"
         "  --format FORMAT    " +
         format_names() +
         "; by default from the extension of FILE:\n"
         "                     " +
         format_extensions() +
         "\n"
         "  --base ADDR        address of the first module's relocatable section (default 0)\n"
         "  --fill BYTE        byte for the gaps of a binary image (default FF)\n"
         "  --map FILE         write a link map\n"
         "  --allow-overlap    let the later of two writes to a byte win, with a warning\n"
         "  --color WHEN       messages in colour: auto (on a terminal), always or never\n"
         "  -h, --help         show this help\n"
         "  --version          show the version\n"
         "\n"
         "ADDR and BYTE are written as >F000, 0xF000 or in decimal.\n";
}

std::string_view usage_line() {
  return "Usage: kora-link [options] -o FILE OBJECT... (kora-link --help for more)\n";
}

std::string version_text() { return version_line("kora-link"); }

}  // namespace kora::link
