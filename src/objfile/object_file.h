// Reading object files: records of tagged fields closed by a checksum and an end mark,
// then a trailer line. The bytes come a piece at a time and each line is checked once the
// next one begins, so a reader holds one line, never the file. Shared by the linker and the
// object tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kora::objfile {

// A record line holds at most kLongestRecord characters before its line end (format.h).
// Longer lines up to this length are still checked field by field, so that a record a few
// characters too long, or two records that lost the line feed between them, are reported for
// what they are. A line longer than this is no record at all: the reading stops there, so an
// endless line costs no memory.
inline constexpr std::size_t kLongestLineChecked = 255;

struct Field {
  char tag = 0;
  std::string_view body;   // the characters after the tag, valid during the call only
  std::size_t line = 0;    // of the record, counted from 1
  std::size_t column = 0;  // of the tag, counted from 1
};

struct Trailer {
  std::string program_id;  // 8 characters as written
  std::string date;        // "Mar05 97"
  std::string time;        // "14:07:09"
  std::string version;     // "PC 4.0"
};

struct Problem {
  std::size_t line = 0;  // 0 when the problem concerns the file as a whole
  std::string message;
};

// What a record reader finds, in file order.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // A field whose tag, length and hex digits are sound; the record's checksum and end mark
  // are checked after its last field.
  virtual void field(const Field& field) = 0;
  virtual void trailer(const Trailer& trailer) = 0;
  // Problems come in line order, those of the file as a whole (line 0) last.
  virtual void problem(Problem problem) = 0;
};

// Splits the bytes of a file into lines: every line but the last is a record, the last is
// the trailer line. A line feed ends a line and a carriage return before it is dropped.
// Checks the field syntax and lengths, the hex digits, the checksum, at most 73 characters
// before the checksum, the end mark, the trailer line and its columns.
class RecordReader {
 public:
  explicit RecordReader(RecordSink& sink) : sink_(sink) {}

  // The next bytes of the file; false once the reader wants no more.
  bool take(std::string_view bytes);
  // The end of the file.
  void finish();
  // Lines read so far.
  std::size_t lines() const { return lines_; }
  // True once a line too long ended the reading.
  bool stopped() const { return stopped_; }

 private:
  void too_long();
  void check_record(std::string_view record, std::size_t line);
  void check_trailer(std::string_view text, std::size_t line);

  RecordSink& sink_;
  std::string partial_;  // the line being read, up to its line feed
  std::string held_;     // the last complete line: a record, unless the file ends behind it
  bool holding_ = false;
  bool stopped_ = false;
  std::size_t lines_ = 0;
};

}  // namespace kora::objfile
