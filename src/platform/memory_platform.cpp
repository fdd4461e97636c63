#include "platform/memory_platform.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

namespace kora {

long StringInputStream::read(char* buffer, std::size_t size) {
  const std::size_t limit = std::min(data_.size(), fail_after_);
  if (position_ >= limit) {
    if (limit == data_.size()) return 0;
    reason_ = "Input/output error";
    return -1;
  }
  const std::size_t n = std::min(size, limit - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return static_cast<long>(n);
}

namespace {

// The bytes of a new version go to a file of its own beside the target, moved onto it by
// commit; a device's bytes go to the target at once.
class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileSystem& files, std::string target)
      : files_(files),
        target_(std::move(target)),
        staged_(MemoryFileSystem::staged_name(target_)),
        device_(files.devices.count(target_) != 0) {
    if (!device_) files_.files[staged_].clear();
  }
  ~MemoryOutputFile() override {
    // A device keeps what it was given, as far as the run got.
    if (device_) flush();
    if (!device_ && !committed_) files_.files.erase(staged_);
  }

  bool finish() override {
    if (flush()) return true;
    drop();
    return false;
  }
  bool commit() override {
    if (!finish()) return false;
    if (device_) return true;
    if (files_.rename_fails.count(target_) != 0) {
      drop();
      return fail("Operation not permitted");
    }
    files_.files[target_] = std::move(files_.files[staged_]);
    files_.files.erase(staged_);
    committed_ = true;
    return true;
  }
  bool remove() override {
    if (device_) return true;
    drop();
    if (files_.rename_fails.count(target_) != 0) return fail("Operation not permitted");
    files_.files.erase(target_);
    return true;
  }
  bool in_place() const override { return device_; }
  const std::string& reason() const override { return reason_; }

 protected:
  bool write_out(const char* data, std::size_t n) override {
    if (files_.full.count(target_) != 0) return n == 0 || fail("No space left on device");
    files_.files[device_ ? target_ : staged_].append(data, n);
    return true;
  }

 private:
  bool fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }
  void drop() {
    if (!device_) files_.files.erase(staged_);
  }

  MemoryFileSystem& files_;
  std::string target_;
  std::string staged_;
  bool device_;
  bool committed_ = false;
  std::string reason_;
};

std::string directory_of(const std::string& name) {
  return std::filesystem::path(name).lexically_normal().parent_path().string();
}

}  // namespace

bool StringOutputStream::write_out(const char* data, std::size_t n) {
  sink_.append(data, n);
  return true;
}

std::string MemoryFileSystem::target_of(const std::string& path) const {
  if (symbolic_links.empty()) return path;
  std::string name = path;
  for (std::size_t links = 0; links <= symbolic_links.size(); ++links) {
    const auto link = symbolic_links.find(name);
    if (link == symbolic_links.end()) return name;
    name = std::filesystem::path(link->second).lexically_normal().string();
  }
  return "";
}

std::unique_ptr<InputStream> MemoryFileSystem::open_read(const std::string& path,
                                                         std::string& reason) {
  const std::string target = target_of(path);
  const auto file = files.find(target);
  if (target.empty()) {
    reason = "Too many levels of symbolic links";
  } else if (directories.count(target) != 0) {
    reason = "Is a directory";
  } else if (file == files.end()) {
    reason = "No such file or directory";
  } else {
    const auto fail = read_fails_after.find(target);
    const std::size_t fail_after = fail == read_fails_after.end() ? SIZE_MAX : fail->second;
    return std::make_unique<StringInputStream>(file->second, fail_after);
  }
  return nullptr;
}

std::unique_ptr<OutputFile> MemoryFileSystem::open_write(const std::string& path,
                                                         std::string& reason) {
  const std::string target = target_of(path);
  if (target.empty()) {
    reason = "Too many levels of symbolic links";
  } else if (directories.count(target) != 0) {
    reason = "Is a directory";
  } else if (missing_directories.count(directory_of(target)) != 0) {
    reason = "No such file or directory";
  } else if (unwritable.count(target) != 0 || unwritable.count(directory_of(target)) != 0) {
    reason = "Permission denied";
  } else {
    return std::make_unique<MemoryOutputFile>(*this, target);
  }
  return nullptr;
}

bool MemoryFileSystem::exists(const std::string& path) {
  const std::string target = target_of(path);
  return files.count(target) != 0 || directories.count(target) != 0;
}

FileIdentity MemoryFileSystem::identify(const std::string& path) {
  const std::string target = target_of(path);
  if (target.empty() || missing_directories.count(directory_of(target)) != 0) return {};
  return {std::filesystem::path(target).lexically_normal().string(), devices.count(target) != 0};
}

std::vector<std::string> MemoryFileSystem::find_files(const std::string& directory,
                                                      std::string_view suffix,
                                                      std::size_t max_depth,
                                                      std::size_t max_names) {
  const std::string prefix = directory.ends_with("/") ? directory : directory + "/";
  std::vector<std::string> found;
  std::size_t looked_at = 0;
  for (auto it = files.lower_bound(prefix);
       it != files.end() && it->first.starts_with(prefix) && looked_at < max_names;
       ++it, ++looked_at) {
    const std::string_view within = std::string_view(it->first).substr(prefix.size());
    const bool hidden = within.starts_with(".") || within.find("/.") != std::string_view::npos;
    const auto depth = static_cast<std::size_t>(std::count(within.begin(), within.end(), '/'));
    if (!hidden && depth <= max_depth && ends_with_any_case(within, suffix)) {
      found.push_back(it->first);
    }
  }
  return found;
}

}  // namespace kora
