// The base protocol's framing: a message is a header of "Name: value" lines ended by an
// empty line, then exactly Content-Length bytes of JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kora::lsp {

// A message body larger than this is read past and refused: the server's memory stays
// bounded whatever a client sends.
inline constexpr std::size_t kMaxMessageBytes = 16u << 20;

struct Frame {
  enum class Kind {
    Message,    // body holds the message
    BadHeader,  // a header without a usable Content-Length; the reader looks for the next one
    TooLarge,   // a body over kMaxMessageBytes, skipped
    End,        // the input ended (or failed) before another whole message
  };
  Kind kind = Kind::End;
  std::string body;
};

class FrameReader {
 public:
  explicit FrameReader(InputStream& in) : in_(in) {}

  Frame next();

 private:
  // One header line without its line end; false at the end of the input. A line longer
  // than any header is cut to what fits and still ends at its line feed.
  bool read_line(std::string& line);
  // Reads more input behind what is held; false at its end.
  bool fill();
  // Takes n bytes of body; false when the input ends first.
  bool take(std::size_t n, std::string* body);

  InputStream& in_;
  std::string held_;
  std::size_t at_ = 0;
  // After a bad header, lines are skipped up to the next Content-Length.
  bool resynchronising_ = false;
};

// Writes one message with its header and hands it to the client at once.
void write_frame(OutputStream& out, std::string_view body);

}  // namespace kora::lsp
