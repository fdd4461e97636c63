#include "link/output_format.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "link/image_writers.h"

namespace kora::link {
namespace {

constexpr std::string_view kIntelHexExtensions[] = {"hex"};
constexpr std::string_view kSRecordExtensions[] = {"s19", "srec"};
constexpr std::string_view kBinaryExtensions[] = {"bin"};

constexpr OutputFormat kOutputFormats[] = {
    {"ihex", kIntelHexExtensions, intel_hex},
    {"srec", kSRecordExtensions, s_records},
    {"bin", kBinaryExtensions, raw_binary},
};

// "a, b or c".
std::string alternatives(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::span<const OutputFormat> output_formats() { return kOutputFormats; }

const OutputFormat* format_named(std::string_view name) {
  const auto found = std::ranges::find(kOutputFormats, name, &OutputFormat::name);
  return found == std::ranges::end(kOutputFormats) ? nullptr : found;
}

const OutputFormat* format_of_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = leaf.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string extension(leaf.substr(dot + 1));
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const OutputFormat& format : kOutputFormats) {
    if (std::ranges::find(format.extensions, extension) != format.extensions.end()) {
      return &format;
    }
  }
  return nullptr;
}

std::string format_names() {
  std::vector<std::string> names;
  for (const OutputFormat& format : kOutputFormats) names.emplace_back(format.name);
  return alternatives(names);
}

std::string format_extensions() {
  std::string text;
  for (const OutputFormat& format : kOutputFormats) {
    std::vector<std::string> extensions;
    for (const std::string_view extension : format.extensions) {
      extensions.push_back("." + std::string(extension));
    }
    if (!text.empty()) text += ", ";
    text += alternatives(extensions);
  }
  return text;
}

}  // namespace kora::link
