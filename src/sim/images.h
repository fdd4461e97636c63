// The images of a run, loaded into one memory image: Intel HEX and S-record files as the
// linker writes them, raw binaries at an address ("rom.bin@F000"), and object files, which
// are linked together and placed as the linker places them.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/image.h"
#include "platform/platform.h"
#include "sim/core.h"

namespace kora::sim {

// An image as the command line or a test file names it: the file and, for a raw binary
// ("rom.bin@F000"), the address it is loaded at.
struct ImageName {
  std::string path;
  std::optional<std::uint16_t> binary_address;
};
ImageName image_name(const std::string& name);

// Every image the names give, in order. A file that cannot be read, a malformed record, a
// byte written twice or one outside the board's memory (the addresses set in memory) is an
// error naming the file and, for a text image, its line; the result is then nullopt.
std::optional<link::Image> load_images(const std::vector<std::string>& names,
                                       std::uint16_t object_base,
                                       const std::bitset<0x10000>& memory, FileSystem& files,
                                       link::Diagnostics& diagnostics);

// The loaded bytes into the core's memory.
void copy_image(const link::Image& image, Core& core);

// The largest file the simulator reads whole (an image, a board, a test file, a serial
// input): far more than any of them holds, so that an endless input (/dev/zero) costs no
// memory.
inline constexpr std::size_t kLargestInputFile = std::size_t{1} << 24;

// The whole file; nullopt, and "PATH: error: cannot open: REASON" said, when it cannot be
// read.
std::optional<std::string> read_input_file(FileSystem& files, const std::string& path,
                                           link::Diagnostics& diagnostics);

// A file named in another file (a board's input, a test's images): beside it, unless the
// name is absolute.
std::string beside(const std::string& file, const std::string& name);

// A hexadecimal number with or without ">" or "0x" before it ("F000", ">F000", "0xF000");
// nullopt when the text is none of these or the value is above max.
std::optional<unsigned> parse_hex(const std::string& text, unsigned max);

}  // namespace kora::sim
