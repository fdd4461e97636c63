// An in-memory platform: files in a map, captured standard streams, a fixed clock and an
// environment in a map.
// Tests, benchmarks and the fuzzers run whole assemblies, links and dumps on it inside one
// process, with the failures of real file systems set up beforehand.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/platform.h"

namespace kora {

// Appends everything flushed to a string it does not own.
class StringOutputStream : public OutputStream {
 public:
  explicit StringOutputStream(std::string& sink) : sink_(sink) {}
  ~StringOutputStream() override { flush(); }
  bool terminal() const override { return terminal_; }
  // Makes the stream pass for a terminal, as standard error is when a user watches.
  void pass_for_terminal() { terminal_ = true; }

 protected:
  bool write_out(const char* data, std::size_t n) override;

 private:
  std::string& sink_;
  bool terminal_ = false;
};

// A file's bytes read from a string it does not own; reads fail once fail_after bytes have
// been read.
class StringInputStream : public InputStream {
 public:
  explicit StringInputStream(const std::string& data, std::size_t fail_after = SIZE_MAX)
      : data_(data), fail_after_(fail_after) {}

  long read(char* buffer, std::size_t size) override;
  bool rewind() override {
    position_ = 0;
    return true;
  }
  const std::string& reason() const override { return reason_; }

 private:
  const std::string& data_;
  std::size_t fail_after_;
  std::size_t position_ = 0;
  std::string reason_;
};

// A name that is a symbolic link leads to the name it points at; every other name is looked
// up as it is spelt. A new version of a file is a file of its own in files, under
// staged_name of its target, until it is moved onto the target or dropped.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  // Names that are symbolic links, with the names they point at.
  std::map<std::string, std::string> symbolic_links;
  // Names that are directories: neither read nor replaced.
  std::set<std::string> directories;
  // Names that may not be written (a file without write permission), and directories that
  // take no new file (a read-only disk, a directory without write permission).
  std::set<std::string> unwritable;
  // Directories that do not exist: no file in them can be made, nor told apart.
  std::set<std::string> missing_directories;
  // Names on a full disk: no byte of a new version is written.
  std::set<std::string> full;
  // Names written in place, as devices, FIFOs and terminals are: what was written stays
  // even when the new version is dropped.
  std::set<std::string> devices;
  // Names onto which a complete new version cannot be moved, nor which can be removed, a
  // failure that no check made beforehand sees (another user's file in a sticky directory).
  std::set<std::string> rename_fails;
  // Files whose reads fail once this many bytes have been read.
  std::map<std::string, std::size_t> read_fails_after;

  using FileSystem::open_read;
  using FileSystem::open_write;
  std::unique_ptr<InputStream> open_read(const std::string& path, std::string& reason) override;
  std::unique_ptr<OutputFile> open_write(const std::string& path, std::string& reason) override;
  // The name the path leads to, spelt plainly ("./a/../b" is "b"); never special but for
  // devices; none in a missing directory.
  FileIdentity identify(const std::string& path) override;
  bool exists(const std::string& path) override;
  // The names of files that lie below directory; symbolic links are not followed.
  std::vector<std::string> find_files(const std::string& directory, std::string_view suffix,
                                      std::size_t max_depth, std::size_t max_names) override;

  // The name under which the new version of target is held while it is written.
  static std::string staged_name(const std::string& target) { return target + ".staged"; }

 private:
  // The name that path leads to: path itself, or where its symbolic links lead, spelt
  // plainly; "" for a loop of links.
  std::string target_of(const std::string& path) const;
};

class MemoryEnvironment : public Environment {
 public:
  std::map<std::string, std::string> variables;

  std::optional<std::string> variable(const std::string& name) const override {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(long long epoch) : epoch_(epoch) {}
  std::string date_time_text() override { return format_date_time(epoch_, true); }

 private:
  long long epoch_;
};

}  // namespace kora
