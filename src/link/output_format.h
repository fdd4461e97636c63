// The image formats the linker writes, one row each in output_formats: the name that
// --format takes, the extensions of an image file that choose it, and its writer. The help
// text and the messages about formats are made from these rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/image.h"

namespace kora::link {

// What a writer takes besides the image.
struct ImageSettings {
  std::string_view identifier;  // the first module's, without its padding
  std::uint8_t fill = 0xFF;     // for the gaps of a binary image
};

struct OutputFormat {
  std::string_view name;                         // "ihex"
  std::span<const std::string_view> extensions;  // "hex": without the dot, in lower case
  std::string (*write)(const Image& image, const ImageSettings& settings);
};

// Every format, in the order the help text names them.
std::span<const OutputFormat> output_formats();

// The format of that name; null for none.
const OutputFormat* format_named(std::string_view name);

// The format of a path by the extension of its last component, in either case; null for
// none.
const OutputFormat* format_of_path(std::string_view path);

// "ihex, srec or bin".
std::string format_names();
// ".hex, .s19 or .srec, .bin".
std::string format_extensions();

}  // namespace kora::link
