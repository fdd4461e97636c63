// The files a source writes: its object file, listing, dependency and symbol file. Each is a new
// version that replaces the file at its path only when the source is finished and every one
// of them is complete, so a source that ends abnormally leaves all of them as they were.
// Outputs are compared as files with what the run reads and writes: none may replace an
// input of the run, an output of an earlier source or another output of its own source.
// A device, a FIFO or a terminal is written in place, replaces nothing and is not compared.
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>

#include "platform/platform.h"

namespace kora {

class Diagnostics;
class ErrorOutput;
class FileSystem;
struct FileState;

enum class OutputKind { Object, Listing, Dependencies, Symbols };

class OutputFiles {
 public:
  OutputFiles(FileSystem& files, const FileState& file, ErrorOutput& errors, Diagnostics& diag)
      : files_(files), file_(file), errors_(errors), diag_(diag) {}

  // A source opened for assembly; it is an input of the run from now on.
  void start_source(const std::string& path);
  // Opens the new version of the source's output of that kind: the base name with ".mpo",
  // ".lst", ".d" or ".sym". The run ends when it cannot be made or would replace a file it must
  // not.
  OutputStream& open(OutputKind kind);
  // A COPY file opened for the source; the run ends when an output of the source would
  // replace it.
  void copy_file_opened(const std::string& path);
  // The output of that kind, null when the source does not write one.
  OutputStream* opened(OutputKind kind) const { return slot(kind).file.get(); }
  const std::string& path(OutputKind kind) const { return slot(kind).path; }

  // Puts every output of the source in place, the object file first. A file that fails
  // then is a fatal write error of that file, as when a write fails.
  void commit();
  // Drops the output of that kind and removes the file at its path, so that make builds it
  // again; a device stays. The run ends when the file cannot be removed.
  void remove(OutputKind kind);
  // Drops the outputs that are not in place: the files at their paths stay as they were.
  void abandon();

 private:
  struct Output {
    std::string path;
    std::string identity;  // of the file it replaces, as the file system tells it
    std::unique_ptr<OutputFile> file;
    // Opened for the current source and replacing a file.
    bool replaces() const { return file && !file->in_place(); }
  };

  const Output& slot(OutputKind kind) const { return outputs_[static_cast<std::size_t>(kind)]; }
  Output& slot(OutputKind kind) { return outputs_[static_cast<std::size_t>(kind)]; }
  // Ends the run when the output would replace an input of the run or a file that another
  // output writes.
  void refuse_if_taken(const Output& output) const;
  void fail_commit(OutputKind kind);

  FileSystem& files_;
  // The outputs are named after the file's base name.
  const FileState& file_;
  ErrorOutput& errors_;
  Diagnostics& diag_;
  std::array<Output, 4> outputs_;
  std::string source_identity_;
  // The sources and COPY files read in the run, and the files that earlier sources wrote.
  std::set<std::string> input_identities_;
  std::set<std::string> written_identities_;
};

}  // namespace kora
