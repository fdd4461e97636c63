#include "link/options.h"

#include <algorithm>

#include "text/hex.h"
#include "tool/arguments.h"
#include "tool/version.h"

namespace kora::link {
namespace {

// The options that take a value, by every name they go by.
enum class Valued { None, Output, Format, Base, Fill, Map, Symbols, Region, Place, Library };

Valued valued_option(std::string_view name) {
  if (name == "-o" || name == "--output") return Valued::Output;
  if (name == "--format") return Valued::Format;
  if (name == "--base") return Valued::Base;
  if (name == "--fill") return Valued::Fill;
  if (name == "--map") return Valued::Map;
  if (name == "--symbols") return Valued::Symbols;
  if (name == "--region") return Valued::Region;
  if (name == "--place") return Valued::Place;
  if (name == "--library") return Valued::Library;
  return Valued::None;
}

// A region's name: a letter or '_', then letters, digits and '_'; what begins otherwise in a
// --place is an address.
bool is_region_name(std::string_view text) {
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (text.empty() || !letter(text.front())) return false;
  return std::ranges::all_of(text, [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string range_text(std::uint16_t first, std::uint16_t last) {
  return ">" + hex_word(first) + "->" + hex_word(last);
}

// "ROM=>F000->FFFF"; the error in error when the text is no region.
std::optional<Region> parse_region(std::string_view text, std::string& error) {
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  const std::string_view range =
      equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
  const std::size_t dash = range.find('-');
  const std::optional<unsigned> first = parse_number(range.substr(0, dash), 0xFFFF);
  const std::optional<unsigned> last =
      dash == std::string_view::npos ? std::nullopt : parse_number(range.substr(dash + 1), 0xFFFF);
  if (!is_region_name(name) || !first || !last) {
    error =
        "invalid region " + quoted(text) + " for --region; give NAME=START-END as ROM=>F000->FFFF";
    return std::nullopt;
  }
  if (*last < *first) {
    error = "region " + quoted(name) + " ends before it starts (" + quoted(range) + ")";
    return std::nullopt;
  }
  return Region{
      std::string(name), static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last), {}};
}

// "boot.mpo=>F000" or "boot.mpo=ROM"; the module's name may hold a '=', the place does not.
std::optional<Placement> parse_placement(std::string_view text, std::string& error) {
  const std::size_t equals = text.rfind('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size()) {
    error =
        "invalid placement " + quoted(text) + " for --place; give MODULE=ADDRESS or MODULE=REGION";
    return std::nullopt;
  }
  Placement placement{std::string(text.substr(0, equals)), std::nullopt, "", {}};
  const std::string_view place = text.substr(equals + 1);
  if (is_region_name(place)) {
    placement.region = place;
  } else if (const auto address = parse_number(place, 0xFFFF)) {
    placement.address = static_cast<std::uint16_t>(*address);
  } else {
    error = "invalid address " + quoted(place) +
            " for --place; give 0 to FFFF as >F000, 0xF000 or decimal, or a region";
    return std::nullopt;
  }
  return placement;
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

namespace {

// The regions apart and named once, --base not beside them, every region a --place names
// among them.
void check_layout(CommandLine& result) {
  const LinkOptions& options = result.options;
  auto fail = [&result](const ArgumentOrigin& at, std::string message) {
    result.error = std::move(message);
    result.error_at = at;
  };
  for (std::size_t i = 0; i < options.regions.size() && result.error.empty(); ++i) {
    const Region& region = options.regions[i];
    for (std::size_t j = 0; j < i; ++j) {
      const Region& earlier = options.regions[j];
      if (region.name == earlier.name) {
        fail(region.origin, "region " + quoted(region.name) + " is given twice");
        break;
      }
      if (region.first <= earlier.last && earlier.first <= region.last) {
        fail(region.origin, "region " + quoted(region.name) + " (" +
                                range_text(region.first, region.last) + ") overlaps region " +
                                quoted(earlier.name) + " (" +
                                range_text(earlier.first, earlier.last) + ")");
        break;
      }
    }
  }
  if (!result.error.empty()) return;
  for (const Placement& placement : options.placements) {
    if (placement.address) continue;
    const bool known = std::ranges::any_of(
        options.regions, [&](const Region& region) { return region.name == placement.region; });
    if (!known) {
      fail(placement.origin, "unknown region " + quoted(placement.region) + " in --place " +
                                 quoted(placement.module + "=" + placement.region));
      return;
    }
  }
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args,
                               const std::vector<ArgumentOrigin>& origins) {
  CommandLine result;
  LinkOptions& options = result.options;
  const OutputFormat* format = nullptr;
  ArgumentOrigin at;  // of the argument being read; the command line's after the last
  auto fail = [&result, &at](std::string message) {
    if (!result.error.empty()) return;
    result.error = std::move(message);
    result.error_at = at;
  };

  std::optional<ArgumentOrigin> base_at;  // of a --base given

  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  while (const std::optional<Argument> argument = scanner.next()) {
    at = argument->index < origins.size() ? origins[argument->index] : ArgumentOrigin();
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
      case Valued::Symbols: options.symbols = value; break;
      case Valued::Library: options.libraries.push_back(value); break;
      case Valued::Format:
        format = format_named(value);
        if (!format) fail("unknown format " + quoted(value) + "; use " + format_names());
        break;
      case Valued::Base:
        if (const auto base = parse_number(value, 0xFFFF)) {
          options.base = static_cast<std::uint16_t>(*base);
          base_at = at;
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
      case Valued::Region: {
        std::string error;
        if (std::optional<Region> region = parse_region(value, error)) {
          region->origin = at;
          options.regions.push_back(std::move(*region));
        } else {
          fail(error);
        }
        break;
      }
      case Valued::Place: {
        std::string error;
        if (std::optional<Placement> placement = parse_placement(value, error)) {
          placement->origin = at;
          options.placements.push_back(std::move(*placement));
        } else {
          fail(error);
        }
        break;
      }
      case Valued::None: break;
    }
  }
  if (options.help || options.version) {
    result.error.clear();
    return result;
  }
  if (base_at && !options.regions.empty()) {
    at = *base_at;
    fail("--base and --region do not go together; put a module at an address with --place");
  }
  if (!result.error.empty()) return result;
  check_layout(result);
  if (!result.error.empty()) return result;

  at = {};
  if (options.inputs.empty()) {
    fail("no input files");
  } else if (options.output.empty()) {
    fail("no output file; name it with -o FILE");
  } else if (options.output == options.map) {
    fail("the image and the map would both be " + quoted(options.output));
  } else if (options.output == options.symbols) {
    fail("the image and the symbol file would both be " + quoted(options.output));
  } else if (!options.map.empty() && options.map == options.symbols) {
    fail("the map and the symbol file would both be " + quoted(options.map));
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
         "  --region NAME=ADDR-ADDR\n"
         "                     a memory region; sections go into the first one, in order\n"
         "  --place MODULE=ADDR, --place MODULE=REGION\n"
         "                     put a module's relocatable section at ADDR or into REGION\n"
         "  --library FILE     link those of FILE's modules that define a name still needed\n"
         "  --fill BYTE        byte for the gaps of a binary image (default FF)\n"
         "  --map FILE         write a link map\n"
         "  --symbols FILE     write every symbol at its final address, sorted by address\n"
         "  --allow-overlap    let the later of two writes to a byte win, with a warning\n"
         "  -h, --help         show this help\n"
         "  --version          show the version\n"
         "  @FILE              read more arguments from FILE\n"
         "\n"
         "ADDR and BYTE are written as >F000, 0xF000 or in decimal.\n";
}

std::string_view usage_line() {
  return "Usage: kora-link [options] -o FILE OBJECT... (kora-link --help for more)\n";
}

std::string version_text() { return version_line("kora-link"); }

}  // namespace kora::link
