#include "lsp/message_framing.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kora::lsp {
namespace {

constexpr std::size_t kLongestHeaderLine = 1024;
constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::string_view kContentLength = "content-length:";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// The length of a Content-Length line: decimal digits, blanks around them allowed.
std::optional<std::size_t> content_length(std::string_view line) {
  std::string_view value = line.substr(kContentLength.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return length;
}

}  // namespace

bool FrameReader::fill() {
  if (at_ > 0) {
    held_.erase(0, at_);
    at_ = 0;
  }
  const std::size_t old_size = held_.size();
  held_.resize(old_size + kReadBlock);
  const long n = in_.read(held_.data() + old_size, kReadBlock);
  held_.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
  return n > 0;
}

bool FrameReader::read_line(std::string& line) {
  line.clear();
  for (;;) {
    const std::size_t end = held_.find('\n', at_);
    const std::size_t stop = end == std::string::npos ? held_.size() : end;
    const std::size_t room = kLongestHeaderLine - line.size();
    line.append(held_, at_, std::min(stop - at_, room));
    if (end != std::string::npos) {
      at_ = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    at_ = held_.size();
    if (!fill()) return false;
  }
}

bool FrameReader::take(std::size_t n, std::string* body) {
  while (n > 0) {
    if (at_ == held_.size() && !fill()) return false;
    const std::size_t part = std::min(n, held_.size() - at_);
    if (body != nullptr) body->append(held_, at_, part);
    at_ += part;
    n -= part;
  }
  return true;
}

Frame FrameReader::next() {
  std::string line;
  if (resynchronising_) {
    do {
      if (!read_line(line)) return {};
    } while (!starts_with_ignoring_case(line, kContentLength));
    resynchronising_ = false;
  } else {
    // Blank lines between messages are passed over.
    do {
      if (!read_line(line)) return {};
    } while (line.empty());
  }
  std::optional<std::size_t> length;
  bool usable = true;
  while (!line.empty()) {
    if (starts_with_ignoring_case(line, kContentLength)) {
      length = content_length(line);
      usable = usable && length.has_value();
    } else if (line.find(':') == std::string::npos) {
      usable = false;
    }
    if (!read_line(line)) return {};
  }
  if (!usable || !length) {
    resynchronising_ = true;
    return {Frame::Kind::BadHeader, {}};
  }
  if (*length > kMaxMessageBytes) {
    if (!take(*length, nullptr)) return {};
    return {Frame::Kind::TooLarge, {}};
  }
  Frame frame{Frame::Kind::Message, {}};
  frame.body.reserve(*length);
  if (!take(*length, &frame.body)) return {};
  return frame;
}

void write_frame(OutputStream& out, std::string_view body) {
  out.write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  out.write(body);
  out.flush();
}

}  // namespace kora::lsp
