// The real files: POSIX calls on the local file system.
#pragma once

#include "link/file_access.h"

namespace kora::link {

class DiskFileAccess : public FileAccess {
 public:
  bool read(const std::string& path, const Take& take, std::string& reason) override;
  std::string write_temporary(const std::string& path, std::string_view contents,
                              std::string& reason) override;
  bool rename(const std::string& from, const std::string& to, std::string& reason) override;
  void remove(const std::string& path) override;
};

}  // namespace kora::link
