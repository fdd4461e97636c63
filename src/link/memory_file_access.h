// Files in memory, for running whole links inside a test.
#pragma once

#include <map>
#include <set>
#include <string>

#include "link/file_access.h"

namespace kora::link {

class MemoryFileAccess : public FileAccess {
 public:
  std::map<std::string, std::string> files;
  // Names that cannot be written (a missing directory, a read-only disk).
  std::set<std::string> unwritable;
  // Final names onto which a temporary file cannot be renamed (a directory of that name).
  std::set<std::string> rename_fails;

  bool read(const std::string& path, const Take& take, std::string& reason) override;
  std::string write_temporary(const std::string& path, std::string_view contents,
                              std::string& reason) override;
  bool rename(const std::string& from, const std::string& to, std::string& reason) override;
  void remove(const std::string& path) override;
};

}  // namespace kora::link
