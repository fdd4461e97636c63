// Splits a byte stream into lines: a line feed ends a line, a carriage return before it
// is dropped, a Ctrl-Z ends the file, and characters after the last line feed form one
// more line. A zero byte ends the line's text; the rest of that line is ignored.
// A digest of every block read is kept, so that a second reading of the file (pass 2)
// can tell whether it still gives the bytes of the first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kora {

// Changed: a block differs from the one that the first reading got at that place;
// TooLong: a line longer than the memory there is to hold it. The failures come last, so
// that one test tells them from a line and the end.
enum class ReadResult { Line, End, Error, Changed, TooLong };

class LineReader {
 public:
  explicit LineReader(std::unique_ptr<InputStream> input);

  // Makes line the next line's text, without its line end and followed by kLinePadding
  // readable bytes, the first of them zero. The text stays valid until the next call of
  // read_line or rewind.
  ReadResult read_line(std::string_view& line);
  // Back to the first byte, to read the file again: every block is checked against the
  // digests of the first reading.
  bool rewind();
  // The digests of the blocks read so far; and a reader of a file opened again checks its
  // blocks against those of the earlier reading.
  std::vector<std::uint64_t> take_digests() { return std::move(digests_); }
  void check_against(std::vector<std::uint64_t> digests);

 private:
  bool refill();
  // Records the digest of a block, or checks it; false when it differs.
  bool note_block(std::size_t length);
  // A line that may not lie whole in the buffer, or the end of the input. Kept out of
  // line, so that taking a whole line saves no registers for it.
  [[gnu::noinline]] ReadResult read_split_line(std::string_view& line);
  // A line that is not whole in the buffer, joined from its pieces.
  ReadResult read_joined_line(std::string_view& line);

  std::unique_ptr<InputStream> input_;
  // The bytes read, with room behind them for the line-feed search to read a word past
  // the end, and for the padding behind the last line.
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool ctrl_z_seen_ = false;       // the buffer ends at a Ctrl-Z
  bool buffer_holds_nul_ = false;  // the buffer has a zero byte somewhere
  // The buffer holds plain lines still to take (no zero byte, no error, not at the end);
  // the last of them may lack its line feed yet.
  bool lines_lie_whole_ = false;
  std::string joined_;
  std::vector<std::uint64_t> digests_;
  bool checking_ = false;
  std::size_t blocks_checked_ = 0;
  bool changed_ = false;
};

}  // namespace kora
