// An in-memory platform: files in a map, captured standard streams and a fixed clock.
// Tests, benchmarks and the fuzzer run whole assemblies on it inside one process.
#pragma once

#include <map>
#include <set>
#include <string>

#include "driver/platform.h"

namespace kora {

// Appends everything flushed to a string it does not own.
class StringOutputStream : public OutputStream {
 public:
  explicit StringOutputStream(std::string& sink) : sink_(sink) {}
  ~StringOutputStream() override { flush(); }

 protected:
  bool write_out(const char* data, std::size_t n) override;

 private:
  std::string& sink_;
};

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  // Files that open for writing but accept no byte (a disk that is full).
  std::set<std::string> full;
  // Files written in place, as devices, FIFOs and terminals are: what was written stays
  // even when the new version is dropped.
  std::set<std::string> devices;
  // Files whose reads fail once this many bytes have been read.
  std::map<std::string, std::size_t> read_fails_after;

  std::unique_ptr<InputStream> open_read(const std::string& path) override;
  // A new version goes into files only when it is committed; a device is written at once.
  std::unique_ptr<OutputFile> open_write(const std::string& path) override;
  // A file in memory has one name.
  std::string file_identity(const std::string& path) override { return path; }
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(long long epoch) : epoch_(epoch) {}
  std::string date_time_text() override { return format_date_time(epoch_, true); }

 private:
  long long epoch_;
};

}  // namespace kora
