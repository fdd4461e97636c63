#include "link/memory_file_access.h"

namespace kora::link {

bool MemoryFileAccess::read(const std::string& path, const Take& take, std::string& reason) {
  const auto found = files.find(path);
  if (found == files.end()) {
    reason = "No such file or directory";
    return false;
  }
  take(found->second);
  return true;
}

std::string MemoryFileAccess::write_temporary(const std::string& path, std::string_view contents,
                                              std::string& reason) {
  if (unwritable.count(path) != 0) {
    reason = "Permission denied";
    return "";
  }
  std::string temporary = path + ".tmp";
  while (files.count(temporary) != 0) temporary += '~';
  files[temporary] = std::string(contents);
  return temporary;
}

bool MemoryFileAccess::rename(const std::string& from, const std::string& to, std::string& reason) {
  const auto found = files.find(from);
  if (found == files.end()) {
    reason = "No such file or directory";
    return false;
  }
  if (rename_fails.count(to) != 0) {
    reason = "Is a directory";
    return false;
  }
  std::string contents = std::move(found->second);
  files.erase(found);
  files[to] = std::move(contents);
  return true;
}

void MemoryFileAccess::remove(const std::string& path) { files.erase(path); }

}  // namespace kora::link
