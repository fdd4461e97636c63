// Files as the linker sees them: inputs read in blocks, outputs written to a temporary
// file beside their final name and renamed into place, so a failed link leaves no output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kora::link {

class FileAccess {
 public:
  virtual ~FileAccess() = default;

  // Hands the file's bytes to take in blocks, in order, until the file ends or take returns
  // false; false and a reason ("No such file or directory") when it cannot be read.
  using Take = std::function<bool(std::string_view block)>;
  virtual bool read(const std::string& path, const Take& take, std::string& reason) = 0;

  // Writes contents to a new temporary file in the directory of path and returns its name;
  // "" and a reason when that fails, and then nothing is left behind.
  virtual std::string write_temporary(const std::string& path, std::string_view contents,
                                      std::string& reason) = 0;

  // Moves a temporary file onto its final name, replacing a file of that name.
  virtual bool rename(const std::string& from, const std::string& to, std::string& reason) = 0;

  // Removes a file this link wrote and no longer wants.
  virtual void remove(const std::string& path) = 0;
};

}  // namespace kora::link
