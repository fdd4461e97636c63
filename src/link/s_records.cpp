#include <vector>

#include "link/image_writers.h"
#include "text/hex.h"

namespace kora::link {
namespace {

void append_record(std::string& text, char type, std::uint16_t address, const std::uint8_t* data,
                   std::size_t size) {
  const unsigned count = static_cast<unsigned>(size) + 3;  // address, data, checksum
  unsigned sum = count + (address >> 8) + (address & 0xFFu);
  text += 'S';
  text += type;
  append_hex(text, count, 2);
  append_hex(text, address, 4);
  for (std::size_t i = 0; i < size; ++i) {
    append_hex(text, data[i], 2);
    sum += data[i];
  }
  append_hex(text, ~sum & 0xFFu, 2);
  text += '\n';
}

}  // namespace

std::string s_records(const Image& image, const ImageSettings& settings) {
  std::string text;
  const std::vector<std::uint8_t> header(settings.identifier.begin(), settings.identifier.end());
  append_record(text, '0', 0, header.data(), header.size());
  for (const Image::Chunk& chunk : image.chunks()) {
    append_record(text, '1', chunk.address, chunk.bytes.data(), chunk.bytes.size());
  }
  append_record(text, '9', 0, nullptr, 0);
  return text;
}

}  // namespace kora::link
