// A new version of a file, never seen half written: the bytes go to a temporary file beside
// the file's final target and are moved onto it only when they are complete. Special files
// (devices, FIFOs, terminals) cannot be replaced, so they are written in place.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kora {

class StagedFile {
 public:
  // Opens a new version of path. A symbolic link is followed to its target, and the temporary
  // file is made in the target's directory. Temporary files that killed runs left beside the
  // same target are removed first. When opening fails, is_open() is false and error() says
  // why ("Permission denied").
  static StagedFile open(const std::string& path);

  StagedFile() = default;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  // An open file that was not committed is abandoned.
  ~StagedFile();

  bool is_open() const { return fd_ >= 0; }
  // True for an open special file, which is written in place instead of replaced.
  bool in_place() const { return is_open() && temporary_.empty(); }
  int fd() const { return fd_; }
  // The reason of the last failure, from the system's error text.
  const std::string& error() const { return error_; }
  // The file that is replaced: path with its symbolic links followed; a special file's path
  // as given.
  const std::string& target() const { return target_; }

  // Writes all of data; false and error() set when that fails.
  bool write(std::string_view data);
  // Closes the file without moving it yet, so that a failure the system reports only on
  // closing shows before any of several files is moved into place; false and error() set
  // when closing fails, and then the temporary is removed.
  bool finish();
  // Finishes the file (if that was not done) and moves the temporary onto the target; false
  // and error() set when that fails, and then the temporary is removed and the target left
  // as it was.
  bool commit();
  // Closes the file and removes the temporary; the target stays as it was.
  void abandon();
  // Abandons the file and removes its target as well, so that no version is left; a special
  // file written in place stays. False and error() set when the target is there and cannot
  // be removed.
  bool remove();

 private:
  void fail(int error_number);

  int fd_ = -1;
  bool finished_ = false;  // closed by finish(), not yet moved
  std::string target_;
  std::string temporary_;  // empty for a special file written in place
  std::string error_;
};

// The name of the temporary file that the process pid uses to replace target.
std::string staged_temporary_name(const std::string& target, long pid);

// What the file that path leads to is known by: the same key for two names of one existing
// file, whatever links lead there, and for two names of one file yet to be made (its
// directory and name once symbolic links are followed, where a new version would be put).
// No key when that cannot be told: the file cannot be looked at, or its directory is missing.
FileIdentity file_identity(const std::string& path);

}  // namespace kora
