#include "platform/staged_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kora {
namespace {

// Symbolic links followed before giving up, as the system does (ELOOP).
constexpr int kMaxLinks = 40;
constexpr std::string_view kTemporaryMark = ".kora-";

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// path with every symbolic link along the last component followed; a dangling link leads to
// the name it points at, which is then created.
bool follow_links(std::string path, std::string& target, int& error_number) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = std::move(path);
      return true;
    }
    std::string link(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) {
      error_number = errno;
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : directory_of(path) + "/" + link;
  }
  error_number = ELOOP;
  return false;
}

bool process_is_gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes the temporary files of target whose processes no longer run: a run that was killed
// leaves its temporary behind, and the next run that writes the same output clears it.
void remove_abandoned_temporaries(const std::string& target) {
  const std::string prefix = "." + name_of(target) + std::string(kTemporaryMark);
  const std::string directory = directory_of(target);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    long pid = 0;
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (status != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (pid != ::getpid() && process_is_gone(pid)) {
      ::unlink((directory + "/" + std::string(name)).c_str());
    }
  }
  ::closedir(dir);
}

}  // namespace

std::string staged_temporary_name(const std::string& target, long pid) {
  return directory_of(target) + "/." + name_of(target) + std::string(kTemporaryMark) +
         std::to_string(pid);
}

FileIdentity file_identity(const std::string& path) {
  const auto device_and_node = [](const struct stat& info) {
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return {device_and_node(info), !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)};
  }
  if (errno != ENOENT) return {};
  std::string target;
  int error_number = 0;
  if (!follow_links(path, target, error_number) ||
      ::stat(directory_of(target).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return {};
  }
  return {device_and_node(info) + "/" + name_of(target), false};
}

StagedFile StagedFile::open(const std::string& path) {
  StagedFile file;
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    file.fail(EISDIR);
    return file;
  }
  // A special file is opened where the system's own lookup finds it: a link such as
  // /dev/stdout may lead to a pipe, which has no name to follow.
  if (exists && !S_ISREG(info.st_mode)) {
    file.target_ = path;
    file.fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file.fd_ < 0) file.fail(errno);
    return file;
  }
  int error_number = 0;
  if (!follow_links(path, file.target_, error_number)) {
    file.fail(error_number);
    return file;
  }
  // A file the user may not write stays refused, as when it was opened in place.
  if (exists && ::access(file.target_.c_str(), W_OK) != 0) {
    file.fail(errno);
    return file;
  }
  remove_abandoned_temporaries(file.target_);
  // A temporary of this process's number is one that an earlier process of the same number
  // left: it is reused.
  file.temporary_ = staged_temporary_name(file.target_, ::getpid());
  file.fd_ =
      ::open(file.temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file.fd_ < 0) {
    file.fail(errno);
    file.temporary_.clear();
  }
  return file;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      finished_(std::exchange(other.finished_, false)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      error_(std::move(other.error_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    finished_ = std::exchange(other.finished_, false);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    error_ = std::move(other.error_);
  }
  return *this;
}

StagedFile::~StagedFile() { abandon(); }

void StagedFile::fail(int error_number) { error_ = std::strerror(error_number); }

bool StagedFile::write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool StagedFile::finish() {
  if (fd_ < 0) return finished_;
  if (::close(std::exchange(fd_, -1)) != 0) {
    fail(errno);
    abandon();
    return false;
  }
  finished_ = true;
  return true;
}

bool StagedFile::commit() {
  if (!finish()) return false;
  finished_ = false;
  if (temporary_.empty()) return true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(errno);
    abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

void StagedFile::abandon() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  finished_ = false;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool StagedFile::remove() {
  const bool in_place_file = in_place();
  abandon();
  if (in_place_file || target_.empty()) return true;
  if (::unlink(target_.c_str()) != 0 && errno != ENOENT) {
    fail(errno);
    return false;
  }
  return true;
}

}  // namespace kora
