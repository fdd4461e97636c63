// The image as a file a programmer, an emulator or an EPROM burner loads, one writer per
// row of output_formats.
#pragma once

#include <string>

#include "link/image.h"
#include "link/output_format.h"

namespace kora::link {

// Intel HEX: data records (type 00) of at most 16 bytes with 16-bit addresses, then the end
// record ":00000001FF"; a line feed after each record.
std::string intel_hex(const Image& image, const ImageSettings& settings);

// Motorola S-records: S0 with the identifier as its data, S1 data records of at most 16
// bytes, S9 with the address 0000.
std::string s_records(const Image& image, const ImageSettings& settings);

// The bytes from the lowest to the highest written address, the gaps filled with the fill
// byte; empty when nothing was written.
std::string raw_binary(const Image& image, const ImageSettings& settings);

}  // namespace kora::link
