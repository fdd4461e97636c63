#include "link/image_writers.h"
#include "text/hex.h"

namespace kora::link {

std::string intel_hex(const Image& image, const ImageSettings&) {
  std::string text;
  for (const Image::Chunk& chunk : image.chunks()) {
    unsigned sum =
        static_cast<unsigned>(chunk.bytes.size()) + (chunk.address >> 8) + (chunk.address & 0xFFu);
    text += ':';
    append_hex(text, static_cast<unsigned>(chunk.bytes.size()), 2);
    append_hex(text, chunk.address, 4);
    text += "00";
    for (const std::uint8_t byte : chunk.bytes) {
      append_hex(text, byte, 2);
      sum += byte;
    }
    append_hex(text, (0x100u - (sum & 0xFFu)) & 0xFFu, 2);
    text += '\n';
  }
  text += ":00000001FF\n";
  return text;
}

}  // namespace kora::link
