// The files an editor's assembly sees: the open buffers over the files on disk. Relative
// names are taken from the workspace root, as a command line run there would; what the
// assembly writes stays in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace kora::lsp {

class OverlayFileSystem : public FileSystem {
 public:
  // buffers: the open documents' texts by absolute path.
  OverlayFileSystem(FileSystem& disk, std::string root,
                    const std::map<std::string, std::string>& buffers);

  using FileSystem::open_read;
  using FileSystem::open_write;
  std::unique_ptr<InputStream> open_read(const std::string& path, std::string& reason) override;
  std::unique_ptr<OutputFile> open_write(const std::string& path, std::string& reason) override;
  FileIdentity identify(const std::string& path) override;
  // An open buffer, a file the assembly wrote, or one on disk.
  bool exists(const std::string& path) override;
  // The files on disk below the directory, from the root.
  std::vector<std::string> find_files(const std::string& directory, std::string_view suffix,
                                      std::size_t max_depth, std::size_t max_names) override;

  // The absolute, plainly spelt path a name stands for.
  std::string absolute(const std::string& path) const;
  // The names opened for reading, as they were asked for, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // What an assembly wrote (and committed), by absolute path.
  const std::map<std::string, std::string>& written() const { return memory_.files; }

 private:
  FileSystem& disk_;
  std::string root_;
  const std::map<std::string, std::string>& buffers_;
  MemoryFileSystem memory_;
  std::vector<std::string> opened_;
};

}  // namespace kora::lsp
