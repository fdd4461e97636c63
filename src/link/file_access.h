// Files as the linker sees them: whole inputs read at once, and outputs staged: each new
// version written beside its target and moved into place only when every output of the link
// is complete, so a failed link leaves the files it would have replaced as they were.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kora::link {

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

  // A new version of path; nullptr and a reason ("Is a directory") when the target cannot
  // be replaced, and then nothing is left behind.
  virtual std::unique_ptr<OutputFile> stage(const std::string& path, std::string& reason) = 0;
};

}  // namespace kora::link
