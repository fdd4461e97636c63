#include "driver/disk_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace kora {
namespace {

class FdInputStream : public InputStream {
 public:
  explicit FdInputStream(int fd) : fd_(fd) {}
  ~FdInputStream() override { ::close(fd_); }

  long read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) return -1;
    }
  }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }

 private:
  int fd_;
};

}  // namespace

FdOutputStream::~FdOutputStream() {
  flush();
  if (owned_) ::close(fd_);
}

bool FdOutputStream::write_out(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

std::unique_ptr<InputStream> DiskFileSystem::open_read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdInputStream>(fd);
}

std::unique_ptr<OutputStream> DiskFileSystem::open_write(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FdOutputStream>(fd, true);
}

bool DiskFileSystem::same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

SystemClock::SystemClock(const char* source_date_epoch) {
  if (source_date_epoch == nullptr || *source_date_epoch == '\0') return;
  long long value = 0;
  for (const char* p = source_date_epoch; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || value > 9'000'000'000'000LL) return;
    value = value * 10 + (*p - '0');
  }
  fixed_ = true;
  epoch_ = value;
}

std::string SystemClock::date_time_text() {
  if (fixed_) return format_date_time(epoch_, true);
  return format_date_time(static_cast<long long>(std::time(nullptr)), false);
}

}  // namespace kora
