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

// The bytes of a new version, kept apart until commit puts them into the file system's
// map; a device's bytes go there at once.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& files, std::string path)
      : files_(files),
        path_(std::move(path)),
        full_(files.full.count(path_) != 0),
        device_(files.devices.count(path_) != 0) {}
  ~MemoryOutputFile() override {
    if (device_) flush();
  }

  bool in_place() const override { return device_; }
  bool commit() override {
    if (!flush()) return false;
    if (!device_) files_.files[path_] = std::move(bytes_);
    return true;
  }

 protected:
  bool write_out(const char* data, std::size_t n) override {
    if (full_) return n == 0;
    (device_ ? files_.files[path_] : bytes_).append(data, n);
    return true;
  }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  bool full_;
  bool device_;
  std::string bytes_;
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

std::unique_ptr<OutputFile> MemoryFileSystem::open_write(const std::string& path) {
  if (directories.count(path) != 0) return nullptr;
  return std::make_unique<MemoryOutputFile>(*this, path);
}

}  // namespace kora
