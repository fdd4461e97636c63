#include "lsp/overlay_file_system.h"

#include <filesystem>

namespace kora::lsp {
namespace {

// A buffer handed out as a file, read in the blocks asked for.
class BufferInputStream : public InputStream {
 public:
  explicit BufferInputStream(const std::string& text) : text_(text) {}
  long read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - at_);
    text_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  const std::string& reason() const override { return reason_; }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
  std::string reason_;
};

}  // namespace

OverlayFileSystem::OverlayFileSystem(FileSystem& disk, std::string root,
                                     const std::map<std::string, std::string>& buffers)
    : disk_(disk), root_(std::move(root)), buffers_(buffers) {}

std::string OverlayFileSystem::absolute(const std::string& path) const {
  const std::filesystem::path name(path);
  return (name.is_absolute() ? name : std::filesystem::path(root_) / name)
      .lexically_normal()
      .string();
}

std::unique_ptr<InputStream> OverlayFileSystem::open_read(const std::string& path,
                                                          std::string& reason) {
  const std::string full = absolute(path);
  std::unique_ptr<InputStream> input;
  if (const auto buffer = buffers_.find(full); buffer != buffers_.end()) {
    input = std::make_unique<BufferInputStream>(buffer->second);
  } else {
    input = disk_.open_read(full, reason);
  }
  if (input) opened_.push_back(path);
  return input;
}

std::unique_ptr<OutputFile> OverlayFileSystem::open_write(const std::string& path,
                                                          std::string& reason) {
  return memory_.open_write(absolute(path), reason);
}

FileIdentity OverlayFileSystem::identify(const std::string& path) {
  return memory_.identify(absolute(path));
}

bool OverlayFileSystem::exists(const std::string& path) {
  const std::string full = absolute(path);
  return buffers_.count(full) != 0 || memory_.exists(full) || disk_.exists(full);
}

std::vector<std::string> OverlayFileSystem::find_files(const std::string& directory,
                                                       std::string_view suffix,
                                                       std::size_t max_depth,
                                                       std::size_t max_names) {
  return disk_.find_files(absolute(directory), suffix, max_depth, max_names);
}

}  // namespace kora::lsp
