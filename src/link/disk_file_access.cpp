#include "link/disk_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/staged_file.h"

namespace kora::link {
namespace {

std::string error_text(int error) { return std::strerror(error); }

class DiskOutputFile : public OutputFile {
 public:
  explicit DiskOutputFile(StagedFile file) : file_(std::move(file)) {}

  bool write(std::string_view data) override { return file_.write(data); }
  bool finish() override { return file_.finish(); }
  bool commit() override { return file_.commit(); }
  const std::string& error() const override { return file_.error(); }

 private:
  StagedFile file_;
};

}  // namespace

bool DiskFileAccess::read(const std::string& path, std::string& contents, std::string& reason) {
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
  contents.clear();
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
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::optional<FileIdentity> DiskFileAccess::identify(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    const bool special = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
    return FileIdentity{info.st_dev, info.st_ino, "", special};
  }
  if (errno != ENOENT) return std::nullopt;
  std::string target;
  std::string ignored;
  if (!staged_target(path, target, ignored)) return std::nullopt;
  const std::filesystem::path name(target);
  const std::string directory = name.has_parent_path() ? name.parent_path().string() : ".";
  if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, name.filename().string(), false};
}

std::unique_ptr<OutputFile> DiskFileAccess::stage(const std::string& path, std::string& reason) {
  StagedFile file = StagedFile::open(path);
  if (!file.is_open()) {
    reason = file.error();
    return nullptr;
  }
  return std::make_unique<DiskOutputFile>(std::move(file));
}

}  // namespace kora::link
