#include "platform/disk_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/staged_file.h"
#include "text/hex.h"

namespace kora {
namespace {

std::string error_text(int error_number) { return std::strerror(error_number); }

class FdInputStream : public InputStream {
 public:
  explicit FdInputStream(int fd) : fd_(fd) {}
  ~FdInputStream() override { ::close(fd_); }

  long read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<long>(n);
      if (errno != EINTR) {
        reason_ = error_text(errno);
        return -1;
      }
    }
  }
  bool rewind() override { return ::lseek(fd_, 0, SEEK_SET) == 0; }
  const std::string& reason() const override { return reason_; }

 private:
  int fd_;
  std::string reason_;
};

// A new version written beside its target and moved onto it by commit; a special file is
// written in place.
class StagedOutputFile : public OutputFile {
 public:
  explicit StagedOutputFile(StagedFile file) : file_(std::move(file)) {}
  ~StagedOutputFile() override {
    // A device keeps what it was given, as far as the run got.
    if (file_.in_place()) flush();
  }

  bool finish() override { return handed_out() && file_.finish(); }
  bool commit() override { return handed_out() && file_.commit(); }
  bool remove() override {
    // A device keeps what it was given, as when it is dropped.
    if (file_.in_place()) flush();
    return file_.remove();
  }
  bool in_place() const override { return file_.in_place(); }
  const std::string& reason() const override { return file_.error(); }

 protected:
  bool write_out(const char* data, std::size_t n) override {
    return file_.write(std::string_view(data, n));
  }

 private:
  // The buffered bytes written out; when that fails the new version is dropped.
  bool handed_out() {
    if (flush()) return true;
    file_.abandon();
    return false;
  }

  StagedFile file_;
};

}  // namespace

bool FdOutputStream::terminal() const { return ::isatty(fd_) == 1; }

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

std::unique_ptr<InputStream> open_standard_input() {
  // A descriptor of its own, so that closing the stream leaves standard input open.
  return std::make_unique<FdInputStream>(::dup(0));
}

std::unique_ptr<InputStream> DiskFileSystem::open_read(const std::string& path,
                                                       std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = error_text(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    reason = error_text(S_ISDIR(info.st_mode) ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdInputStream>(fd);
}

std::unique_ptr<OutputFile> DiskFileSystem::open_write(const std::string& path,
                                                       std::string& reason) {
  StagedFile file = StagedFile::open(path);
  if (!file.is_open()) {
    reason = file.error();
    return nullptr;
  }
  return std::make_unique<StagedOutputFile>(std::move(file));
}

FileIdentity DiskFileSystem::identify(const std::string& path) { return file_identity(path); }

bool DiskFileSystem::exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> DiskFileSystem::find_files(const std::string& directory,
                                                    std::string_view suffix, std::size_t max_depth,
                                                    std::size_t max_names) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied,
                                      error);
  for (std::size_t looked_at = 0;
       !error && it != fs::recursive_directory_iterator() && looked_at < max_names;
       it.increment(error), ++looked_at) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) {
      if (it->is_directory(error)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(error)) {
      if (static_cast<std::size_t>(it.depth()) >= max_depth) it.disable_recursion_pending();
    } else if (ends_with_any_case(name, suffix) && it->is_regular_file(error)) {
      found.push_back(directory + "/" + it->path().lexically_relative(directory).string());
    }
    error.clear();
  }
  std::sort(found.begin(), found.end());
  return found;
}

SystemClock::SystemClock(const char* source_date_epoch) {
  // The last second of the year 9999: the date text has four digits for the year.
  constexpr unsigned long long kLastInstant = 253'402'300'799;
  if (source_date_epoch == nullptr) return;
  const std::optional<unsigned long long> seconds =
      parse_digits<unsigned long long>(source_date_epoch, 10);
  // A later instant is ignored like a value that is not a number.
  if (!seconds || *seconds > kLastInstant) return;
  const auto value = static_cast<long long>(*seconds);
  // Nor is one taken that the system's time cannot hold.
  if (static_cast<long long>(static_cast<std::time_t>(value)) != value) return;
  fixed_ = true;
  epoch_ = value;
}

std::string SystemClock::date_time_text() {
  if (fixed_) return format_date_time(epoch_, true);
  return format_date_time(static_cast<long long>(std::time(nullptr)), false);
}

std::optional<std::string> ProcessEnvironment::variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace kora
