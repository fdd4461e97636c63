#include "link/image_writers.h"

namespace kora::link {

std::string raw_binary(const Image& image, const ImageSettings& settings) {
  std::size_t lowest = Image::kSize;
  std::size_t highest = 0;
  for (std::size_t a = 0; a < Image::kSize; ++a) {
    if (!image.written(static_cast<std::uint16_t>(a))) continue;
    if (lowest == Image::kSize) lowest = a;
    highest = a;
  }
  std::string bytes;
  if (lowest == Image::kSize) return bytes;
  bytes.reserve(highest - lowest + 1);
  for (std::size_t a = lowest; a <= highest; ++a) {
    const auto address = static_cast<std::uint16_t>(a);
    bytes += static_cast<char>(image.written(address) ? image.byte(address) : settings.fill);
  }
  return bytes;
}

}  // namespace kora::link
