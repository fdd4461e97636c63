// The real files: POSIX calls on the local file system, outputs through staged files.
#pragma once

#include "link/file_access.h"

namespace kora::link {

class DiskFileAccess : public FileAccess {
 public:
  bool read(const std::string& path, std::string& contents, std::string& reason) override;
  std::optional<FileIdentity> identify(const std::string& path) override;
  std::unique_ptr<OutputFile> stage(const std::string& path, std::string& reason) override;
};

}  // namespace kora::link
