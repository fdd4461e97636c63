#include "lsp/overlay_file_system.h"

#include <filesystem>

namespace kora::lsp {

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
    input = std::make_unique<StringInputStream>(buffer->second);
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
