// Everything that touches the world outside the process: files, streams and the clock.
// The assembler only sees these interfaces, so a test can run it on in-memory files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kora {

// A buffered byte sink with a sticky error indicator, like a C stream.
class OutputStream {
 public:
  virtual ~OutputStream() = default;

  void put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kFlushThreshold) flush();
  }
  void write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushThreshold) flush();
  }
  // Hands the buffered bytes to the sink; false (and the error indicator set) when it fell short.
  bool flush();
  bool error() const { return error_; }

 protected:
  // Writes all n bytes or returns false.
  virtual bool write_out(const char* data, std::size_t n) = 0;

 private:
  static constexpr std::size_t kFlushThreshold = 1 << 16;
  std::string buffer_;
  bool error_ = false;
};

// A new version of a file: what is written replaces the file at its path only when commit()
// succeeds. One that is dropped uncommitted leaves the file at its path as it was.
class OutputFile : public OutputStream {
 public:
  // Hands out the buffered bytes, closes the new version and puts it in place; false when any
  // of that failed, and then the file at the path is as it was.
  virtual bool commit() = 0;
  // True for a device, a FIFO or a terminal: written in place, it replaces no file, and
  // what was written to it stays even when it is dropped uncommitted.
  virtual bool in_place() const = 0;
};

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Bytes read into buffer, 0 at the end of the file, -1 on a read error.
  virtual long read(char* buffer, std::size_t size) = 0;
  // Back to the first byte; false when the stream cannot be repositioned.
  virtual bool rewind() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Null when the file cannot be opened for reading or is a directory.
  virtual std::unique_ptr<InputStream> open_read(const std::string& path) = 0;
  // A new version of the file, which replaces it (or creates it) once committed; null when it
  // cannot be made.
  virtual std::unique_ptr<OutputFile> open_write(const std::string& path) = 0;
  // What the file that path leads to is known by: two names of one file give the same
  // identity, whatever links lead there, and so do two names of one file yet to be made.
  // Empty when that cannot be told.
  virtual std::string file_identity(const std::string& path) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // "Tue Jan 01 00:00:00 1970\n": 24 characters and a line feed.
  virtual std::string date_time_text() = 0;
};

// The world one assembly run talks to.
struct Platform {
  FileSystem& files;
  Clock& clock;
  OutputStream& out;
  OutputStream& err;
};

// Formats seconds since 1970 as the 24-character date text with its line feed.
std::string format_date_time(long long seconds, bool utc);

}  // namespace kora
