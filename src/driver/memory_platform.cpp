#include "driver/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace kora {
namespace {

class StringInputStream : public InputStream {
 public:
  StringInputStream(const std::string& data, std::size_t fail_after)
      : data_(data), fail_after_(fail_after) {}

  long read(char* buffer, std::size_t size) override {
    const std::size_t limit = std::min(data_.size(), fail_after_);
    if (position_ >= limit) return limit < data_.size() ? -1 : 0;
    const std::size_t n = std::min(size, limit - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    position_ = 0;
    return true;
  }

 private:
  const std::string& data_;
  std::size_t fail_after_;
  std::size_t position_ = 0;
};

class FullOutputStream : public OutputStream {
 protected:
  bool write_out(const char*, std::size_t n) override { return n == 0; }
};

}  // namespace

bool StringOutputStream::write_out(const char* data, std::size_t n) {
  sink_.append(data, n);
  return true;
}

std::unique_ptr<InputStream> MemoryFileSystem::open_read(const std::string& path) {
  const auto file = files.find(path);
  if (file == files.end() || directories.count(path) != 0) return nullptr;
  const auto fail = read_fails_after.find(path);
  const std::size_t fail_after = fail == read_fails_after.end() ? SIZE_MAX : fail->second;
  return std::make_unique<StringInputStream>(file->second, fail_after);
}

std::unique_ptr<OutputStream> MemoryFileSystem::open_write(const std::string& path) {
  if (directories.count(path) != 0) return nullptr;
  std::string& sink = files[path];
  sink.clear();
  if (full.count(path) != 0) return std::make_unique<FullOutputStream>();
  return std::make_unique<StringOutputStream>(sink);
}

bool MemoryFileSystem::same_file(const std::string& a, const std::string& b) { return a == b; }

}  // namespace kora
