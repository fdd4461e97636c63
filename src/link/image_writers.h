// The image as a file a programmer, an emulator or an EPROM burner loads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/image.h"
#include "link/output_format.h"

namespace kora::link {

// Intel HEX: data records (type 00) of at most 16 bytes with 16-bit addresses, then the end
// record ":00000001FF"; a line feed after each record.
std::string intel_hex(const Image& image);

// Motorola S-records: S0 with the identifier as its data, S1 data records of at most 16
// bytes, S9 with the address 0000.
std::string s_records(const Image& image, std::string_view identifier);

// The bytes from the lowest to the highest written address, the gaps filled with fill;
// empty when nothing was written.
std::string raw_binary(const Image& image, std::uint8_t fill);

// The image in the chosen format.
std::string write_image(const Image& image, OutputFormat format, std::string_view identifier,
                        std::uint8_t fill);

}  // namespace kora::link
