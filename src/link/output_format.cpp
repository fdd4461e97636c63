#include "link/output_format.h"

#include <cctype>
#include <string>

#include "link/image_writers.h"

namespace kora::link {

std::optional<OutputFormat> format_named(std::string_view name) {
  if (name == "ihex") return OutputFormat::IntelHex;
  if (name == "srec") return OutputFormat::SRecord;
  if (name == "bin") return OutputFormat::Binary;
  return std::nullopt;
}

std::optional<OutputFormat> format_of_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string extension;
  for (const char c : leaf.substr(dot + 1)) {
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (extension == "hex") return OutputFormat::IntelHex;
  if (extension == "s19" || extension == "srec") return OutputFormat::SRecord;
  if (extension == "bin") return OutputFormat::Binary;
  return std::nullopt;
}

std::string write_image(const Image& image, OutputFormat format, std::string_view identifier,
                        std::uint8_t fill) {
  switch (format) {
    case OutputFormat::IntelHex: return intel_hex(image);
    case OutputFormat::SRecord: return s_records(image, identifier);
    case OutputFormat::Binary: return raw_binary(image, fill);
  }
  return {};
}

}  // namespace kora::link
