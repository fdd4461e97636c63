// Splits a byte stream into lines: a line feed ends a line, a carriage return before it
// is dropped, a Ctrl-Z ends the file, and characters after the last line feed form one
// more line. A zero byte ends the line's text; the rest of that line is ignored.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/platform.h"

namespace kora {

enum class ReadResult { Line, End, Error };

class LineReader {
 public:
  explicit LineReader(std::unique_ptr<InputStream> input);

  // Makes line the next line's text, without its line end and followed by kLinePadding
  // readable bytes, the first of them zero. The text stays valid until the next call of
  // read_line or rewind.
  ReadResult read_line(std::string_view& line);
  bool rewind();

 private:
  bool refill();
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
};

}  // namespace kora
