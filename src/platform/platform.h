// Everything that touches the world outside the process: files, streams and the clock.
// The three programs only see these interfaces, so a test can run any of them on in-memory
// files.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kora {

// A buffered byte sink with a sticky error indicator, like a C stream. The buffer has a
// fixed size and is handed out whenever it fills.
class OutputStream {
 public:
  // The most room() hands out at once.
  static constexpr std::size_t kRoomLimit = 4096;

  OutputStream() : buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}
  virtual ~OutputStream() = default;

  void put(char c) {
    buffer_[used_++] = c;
    if (used_ == kCapacity) flush();
  }
  void write(std::string_view text) {
    if (text.size() >= kCapacity - used_) {
      write_filling(text);
      return;
    }
    if (!text.empty()) std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  // Room for n bytes (at most kRoomLimit) at the end of the buffer, to format into in
  // place; keep(end) then takes the bytes up to end, and nothing else writes in between.
  char* room(std::size_t n) {
    if (n >= kCapacity - used_) flush();
    return buffer_.get() + used_;
  }
  void keep(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Hands the buffered bytes to the sink; false (and the error indicator set) when it fell short.
  bool flush();
  bool error() const { return error_; }
  // True when the bytes go to a terminal, where a reader sees them as they come.
  virtual bool terminal() const { return false; }

 protected:
  // Writes all n bytes or returns false.
  virtual bool write_out(const char* data, std::size_t n) = 0;

 private:
  static constexpr std::size_t kCapacity = 1 << 16;
  static_assert(kRoomLimit < kCapacity);
  // Text that fills the buffer: handed out in full buffers.
  void write_filling(std::string_view text);

  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;  // always below kCapacity between calls
  bool error_ = false;
};

// A new version of a file: what is written replaces the file at its path only when commit()
// succeeds. One that is dropped uncommitted leaves the file at its path as it was.
class OutputFile : public OutputStream {
 public:
  // Hands out the buffered bytes and closes the new version without putting it in place
  // yet, so that a failure of the last writes shows before any of several files is moved;
  // false when that failed, and then the new version is dropped.
  virtual bool finish() = 0;
  // Finishes the new version and puts it in place; false when any of that failed, and then
  // the file at the path is as it was.
  virtual bool commit() = 0;
  // Drops the new version and removes the file it would have replaced, so that no version
  // is left at the path; a file written in place keeps what it was given and stays. False
  // when the file is there and cannot be removed.
  virtual bool remove() = 0;
  // True for a device, a FIFO or a terminal: written in place, it replaces no file, and
  // what was written to it stays even when it is dropped uncommitted.
  virtual bool in_place() const = 0;
  // Why the last failure happened, in the system's words ("No space left on device").
  virtual const std::string& reason() const = 0;
};

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Bytes read into buffer, 0 at the end of the file, -1 on a read error.
  virtual long read(char* buffer, std::size_t size) = 0;
  // Back to the first byte; false when the stream cannot be repositioned.
  virtual bool rewind() = 0;
  // Why the last read failed ("Input/output error").
  virtual const std::string& reason() const = 0;
};

// Which file a path leads to, so that two spellings of one file compare equal: the device
// and inode of a file that exists, whatever links lead there; for one still to be made, its
// directory's and its name there.
struct FileIdentity {
  std::string key;       // "" when it cannot be told (its directory is missing)
  bool special = false;  // a device, a FIFO or a terminal, which is written in place

  // Special files take nothing from each other (two outputs may both go to /dev/null), and
  // a file whose identity cannot be told is taken for none of the others.
  bool same_file_as(const FileIdentity& other) const {
    return !key.empty() && !special && key == other.key;
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The file to read; null, and why in reason ("No such file or directory"), when it cannot
  // be opened for reading or is a directory.
  virtual std::unique_ptr<InputStream> open_read(const std::string& path, std::string& reason) = 0;
  // A new version of the file, which replaces it (or creates it) once committed; null, and
  // why in reason ("Is a directory"), when the target cannot be replaced, and then nothing
  // is left behind.
  virtual std::unique_ptr<OutputFile> open_write(const std::string& path, std::string& reason) = 0;
  virtual FileIdentity identify(const std::string& path) = 0;
  // Whether the name leads to anything (a file, a directory, a device): a file that may
  // be absent is told from one that cannot be read.
  virtual bool exists(const std::string& path) = 0;
  // The regular files below directory whose names end in suffix (in either case), spelt
  // directory + "/" + the path within it, sorted; names that start with "." are passed
  // over, none deeper than max_depth below directory is entered, and no more
  // than max_names names are looked at, so that a huge tree costs no more than a small one.
  // Empty when the directory cannot be read.
  virtual std::vector<std::string> find_files(const std::string& directory, std::string_view suffix,
                                              std::size_t max_depth, std::size_t max_names) = 0;

  // The same, where the reason is not shown.
  std::unique_ptr<InputStream> open_read(const std::string& path);
  std::unique_ptr<OutputFile> open_write(const std::string& path);
};

// Whether name ends in suffix, letters compared in either case ("INC.ASM" ends in ".asm").
bool ends_with_any_case(std::string_view name, std::string_view suffix);

// Hands the file's bytes to take in blocks, in order, until the file ends or take returns
// false; false and why in reason when it cannot be read.
bool read_blocks(FileSystem& files, const std::string& path,
                 const std::function<bool(std::string_view block)>& take, std::string& reason);

// The whole file into text, for small files read at once (option files, symbol files); false
// and why in reason when it cannot be read or holds more than limit bytes, so that an
// endless input (/dev/zero) costs no memory.
bool read_whole_file(FileSystem& files, const std::string& path, std::size_t limit,
                     std::string& text, std::string& reason);

class Clock {
 public:
  virtual ~Clock() = default;
  // "Tue Jan 01 00:00:00 1970\n": 24 characters and a line feed.
  virtual std::string date_time_text() = 0;
};

// The variables of the environment the program was started in.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nullopt when it is not set.
  virtual std::optional<std::string> variable(const std::string& name) const = 0;

  // An environment that sets no variable.
  static const Environment& empty();
};

// The world one run of a program talks to.
struct Platform {
  FileSystem& files;
  Clock& clock;
  OutputStream& out;
  OutputStream& err;
  const Environment& environment = Environment::empty();
};

// Formats seconds since 1970 as the 24-character date text with its line feed.
std::string format_date_time(long long seconds, bool utc);

}  // namespace kora
