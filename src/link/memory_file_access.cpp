#include "link/memory_file_access.h"

#include <filesystem>
#include <memory>
#include <utility>

namespace kora::link {
namespace {

class MemoryOutputFile : public OutputFile {
 public:
  MemoryOutputFile(MemoryFileAccess& access, std::string target)
      : access_(access),
        target_(std::move(target)),
        staged_(MemoryFileAccess::staged_name(target_)) {
    access_.files[staged_].clear();
  }
  ~MemoryOutputFile() override {
    if (!committed_) access_.files.erase(staged_);
  }

  bool write(std::string_view data) override {
    if (access_.full.count(target_) != 0) return fail("No space left on device");
    access_.files[staged_] += data;
    return true;
  }
  bool finish() override { return true; }
  bool commit() override {
    if (access_.rename_fails.count(target_) != 0) return fail("Operation not permitted");
    access_.files[target_] = std::move(access_.files[staged_]);
    access_.files.erase(staged_);
    committed_ = true;
    return true;
  }
  const std::string& error() const override { return error_; }

 private:
  bool fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

  MemoryFileAccess& access_;
  std::string target_;
  std::string staged_;
  std::string error_;
  bool committed_ = false;
};

}  // namespace

bool MemoryFileAccess::read(const std::string& path, std::string& contents, std::string& reason) {
  const auto found = files.find(path);
  if (found == files.end()) {
    reason = "No such file or directory";
    return false;
  }
  contents = found->second;
  return true;
}

std::string MemoryFileAccess::target_of(const std::string& path) const {
  std::string name = path;
  for (std::size_t links = 0; links <= symbolic_links.size(); ++links) {
    name = std::filesystem::path(name).lexically_normal().string();
    const auto link = symbolic_links.find(name);
    if (link == symbolic_links.end()) return name;
    name = link->second;
  }
  return "";
}

std::optional<FileIdentity> MemoryFileAccess::identify(const std::string& path) {
  std::string target = target_of(path);
  if (target.empty()) return std::nullopt;
  return FileIdentity{0, 0, std::move(target), false};
}

std::unique_ptr<OutputFile> MemoryFileAccess::stage(const std::string& path, std::string& reason) {
  const std::string target = target_of(path);
  if (target.empty()) {
    reason = "Too many levels of symbolic links";
  } else if (directories.count(target) != 0) {
    reason = "Is a directory";
  } else if (unwritable.count(target) != 0) {
    reason = "Permission denied";
  } else {
    return std::make_unique<MemoryOutputFile>(*this, target);
  }
  return nullptr;
}

}  // namespace kora::link
