#include "link/disk_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kora::link {
namespace {

std::string error_text(int error) { return std::strerror(error); }

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool DiskFileAccess::read(const std::string& path, const Take& take, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = error_text(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason = S_ISDIR(info.st_mode) ? error_text(EISDIR) : error_text(errno);
    ::close(fd);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = error_text(errno);
      ::close(fd);
      return false;
    }
    if (!take({buffer, static_cast<std::size_t>(n)})) break;
  }
  ::close(fd);
  return true;
}

std::string DiskFileAccess::write_temporary(const std::string& path, std::string_view contents,
                                            std::string& reason) {
  // A name of our own beside the target, created exclusively so that the process's umask
  // gives the file its usual permissions.
  const std::string stem = path + ".tmp" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = stem + std::to_string(attempt);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      reason = error_text(errno);
      return "";
    }
    const bool written = write_all(fd, contents);
    const int write_error = errno;
    if (::close(fd) != 0 || !written) {
      reason = error_text(written ? errno : write_error);
      ::unlink(temporary.c_str());
      return "";
    }
    return temporary;
  }
  reason = error_text(EEXIST);
  return "";
}

bool DiskFileAccess::rename(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = error_text(errno);
  return false;
}

void DiskFileAccess::remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace kora::link
