#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kora {
namespace {

class EmptyEnvironment : public Environment {
 public:
  std::optional<std::string> variable(const std::string&) const override { return std::nullopt; }
};

}  // namespace

const Environment& Environment::empty() {
  static const EmptyEnvironment none;
  return none;
}

std::unique_ptr<InputStream> FileSystem::open_read(const std::string& path) {
  std::string reason;
  return open_read(path, reason);
}

std::unique_ptr<OutputFile> FileSystem::open_write(const std::string& path) {
  std::string reason;
  return open_write(path, reason);
}

bool ends_with_any_case(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::equal(suffix.begin(), suffix.end(),
                    name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

bool read_blocks(FileSystem& files, const std::string& path,
                 const std::function<bool(std::string_view block)>& take, std::string& reason) {
  const std::unique_ptr<InputStream> in = files.open_read(path, reason);
  if (!in) return false;
  constexpr std::size_t kBlock = 1 << 16;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  for (;;) {
    const long n = in->read(buffer.get(), kBlock);
    if (n < 0) {
      reason = in->reason();
      return false;
    }
    if (n == 0 || !take({buffer.get(), static_cast<std::size_t>(n)})) return true;
  }
}

bool read_whole_file(FileSystem& files, const std::string& path, std::size_t limit,
                     std::string& text, std::string& reason) {
  text.clear();
  bool too_large = false;
  const bool read = read_blocks(
      files, path,
      [&](std::string_view block) {
        too_large = text.size() + block.size() > limit;
        if (!too_large) text.append(block);
        return !too_large;
      },
      reason);
  if (too_large) reason = "larger than " + std::to_string(limit) + " bytes";
  return read && !too_large;
}

bool OutputStream::flush() {
  if (used_ != 0) {
    if (!error_ && !write_out(buffer_.get(), used_)) error_ = true;
    used_ = 0;
  }
  return !error_;
}

void OutputStream::write_filling(std::string_view text) {
  while (text.size() >= kCapacity - used_) {
    const std::size_t part = kCapacity - used_;
    std::memcpy(buffer_.get() + used_, text.data(), part);
    used_ = kCapacity;
    flush();
    text.remove_prefix(part);
  }
  if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

std::string format_date_time(long long seconds, bool utc) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm parts{};
  if (utc) {
    gmtime_r(&t, &parts);
  } else {
    localtime_r(&t, &parts);
  }
  char text[64];
  // The C locale's names; the day always has two digits.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d\n", kDays[parts.tm_wday % 7],
                kMonths[parts.tm_mon % 12], parts.tm_mday, parts.tm_hour, parts.tm_min,
                parts.tm_sec, (parts.tm_year + 1900) % 10000);
  return text;
}

}  // namespace kora
