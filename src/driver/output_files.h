// The files a source writes: its object file, listing and dependency file. Each is a new
// version that replaces the file at its path only when the source is finished and every one
// of them is complete, so a source that ends abnormally leaves all of them as they were.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "driver/platform.h"

namespace kora {

class Assembler;

enum class OutputKind { Object, Listing, Dependencies };

class OutputFiles {
 public:
  explicit OutputFiles(Assembler& as) : as_(as) {}

  // Opens the new version of the source's output of that kind: the base name with ".mpo",
  // ".lst" or ".d". The run ends when it cannot be made.
  OutputStream& open(OutputKind kind);
  // The output of that kind, null when the source does not write one.
  OutputStream* opened(OutputKind kind) const { return slot(kind).file.get(); }
  const std::string& path(OutputKind kind) const { return slot(kind).path; }

  // Puts every output of the source in place, the object file first. A file that fails
  // then is a fatal write error of that file, as when a write fails.
  void commit();
  // Drops the outputs that are not in place: the files at their paths stay as they were.
  void abandon();

 private:
  struct Output {
    std::string path;
    std::unique_ptr<OutputFile> file;
  };

  const Output& slot(OutputKind kind) const { return outputs_[static_cast<std::size_t>(kind)]; }
  Output& slot(OutputKind kind) { return outputs_[static_cast<std::size_t>(kind)]; }
  void fail_commit(OutputKind kind);

  Assembler& as_;
  std::array<Output, 3> outputs_;
};

}  // namespace kora
