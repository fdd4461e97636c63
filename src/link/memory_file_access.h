// Files in memory, for running whole links inside a test. A staged output is a file of its
// own in files until it is moved onto its target or dropped.
#pragma once

#include <map>
#include <set>
#include <string>

#include "link/file_access.h"

namespace kora::link {

class MemoryFileAccess : public FileAccess {
 public:
  std::map<std::string, std::string> files;
  // Names that are symbolic links, with the names they point at.
  std::map<std::string, std::string> symbolic_links;
  // Names that are directories.
  std::set<std::string> directories;
  // Names whose directory takes no new file (a missing directory, a read-only disk).
  std::set<std::string> unwritable;
  // Names on a full disk: writing their new version fails.
  std::set<std::string> full;
  // Names onto which a complete new version cannot be moved, a failure that no check made
  // beforehand sees (another user's file in a sticky directory).
  std::set<std::string> rename_fails;

  bool read(const std::string& path, std::string& contents, std::string& reason) override;
  std::optional<FileIdentity> identify(const std::string& path) override;
  std::unique_ptr<OutputFile> stage(const std::string& path, std::string& reason) override;

  // The name under which the new version of target is held while it is written.
  static std::string staged_name(const std::string& target) { return target + ".staged"; }

 private:
  // path with its symbolic links followed and spelt plainly ("./a/../b" is "b"); "" for a
  // loop of links.
  std::string target_of(const std::string& path) const;
};

}  // namespace kora::link
