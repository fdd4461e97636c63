// The real platform: POSIX files, file descriptors, the system clock and the process's
// environment. Outputs are staged
// files (platform/staged_file), moved onto their targets when committed.
#pragma once

#include "platform/platform.h"

namespace kora {

// Standard output or standard error: a descriptor the program writes but does not own.
class FdOutputStream : public OutputStream {
 public:
  explicit FdOutputStream(int fd) : fd_(fd) {}
  ~FdOutputStream() override { flush(); }
  bool terminal() const override;

 protected:
  bool write_out(const char* data, std::size_t n) override;

 private:
  int fd_;
};

// Standard input as a stream to read (the language server's messages); it cannot be
// rewound.
std::unique_ptr<InputStream> open_standard_input();

class DiskFileSystem : public FileSystem {
 public:
  using FileSystem::open_read;
  using FileSystem::open_write;
  std::unique_ptr<InputStream> open_read(const std::string& path, std::string& reason) override;
  std::unique_ptr<OutputFile> open_write(const std::string& path, std::string& reason) override;
  // Symbolic links followed, a dangling one to the name it points at.
  FileIdentity identify(const std::string& path) override;
  // A dangling symbolic link leads nowhere.
  bool exists(const std::string& path) override;
  // Symbolic links to files followed, those to directories not entered.
  std::vector<std::string> find_files(const std::string& directory, std::string_view suffix,
                                      std::size_t max_depth, std::size_t max_names) override;
};

// Local time, or the instant of SOURCE_DATE_EPOCH in UTC when it is given as a
// non-negative decimal integer no later than the end of the year 9999 (reproducible builds).
class SystemClock : public Clock {
 public:
  explicit SystemClock(const char* source_date_epoch);
  std::string date_time_text() override;

 private:
  bool fixed_ = false;
  long long epoch_ = 0;
};

class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> variable(const std::string& name) const override;
};

}  // namespace kora
