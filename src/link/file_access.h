// Files as the linker sees them: whole inputs read at once, and outputs staged: each new
// version written beside its target and moved into place only when every output of the link
// is complete, so a failed link leaves the files it would have replaced as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kora::link {

// Which file a path names, so that two spellings of one file compare equal: the device and
// inode of a file that exists; for one still to be made, its directory's and its name there.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string name;      // "" for a file that exists
  bool special = false;  // a device, FIFO or terminal, which outputs write in place

  bool operator==(const FileIdentity&) const = default;
};

// A new version of one output. Dropping it unfinished or uncommitted abandons it.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Each of these returns false and sets error() when it fails, and the target then stays
  // as it was. A special file (a terminal, /dev/null) is written in place.
  virtual bool write(std::string_view data) = 0;
  // Closes the new version without moving it: failures of the last writes show here.
  virtual bool finish() = 0;
  // Moves the new version onto the target.
  virtual bool commit() = 0;
  virtual const std::string& error() const = 0;
};

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // The whole file into contents; false and a reason ("No such file or directory") when it
  // cannot be read.
  virtual bool read(const std::string& path, std::string& contents, std::string& reason) = 0;

  // The file path names, or the one it would create; nullopt when that cannot be told (its
  // directory is missing).
  virtual std::optional<FileIdentity> identify(const std::string& path) = 0;

  // A new version of path; nullptr and a reason ("Is a directory") when the target cannot
  // be replaced, and then nothing is left behind.
  virtual std::unique_ptr<OutputFile> stage(const std::string& path, std::string& reason) = 0;
};

}  // namespace kora::link
