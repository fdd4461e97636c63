#include "lsp/message_framing.h"

#include <gtest/gtest.h>

#include "platform/memory_platform.h"

namespace kora::lsp {
namespace {

using Kind = Frame::Kind;

std::vector<Frame> frames_of(const std::string& input) {
  MemoryFileSystem files;
  files.files["in"] = input;
  const auto stream = files.open_read("in");
  FrameReader reader(*stream);
  std::vector<Frame> frames;
  for (Frame frame = reader.next(); frame.kind != Kind::End; frame = reader.next()) {
    frames.push_back(frame);
  }
  return frames;
}

struct FramingCase {
  const char* what;
  std::string input;
  std::vector<std::pair<Kind, std::string>> expected;
};

TEST(MessageFraming, ReadsHeadersAsTheBaseProtocolHasThem) {
  const std::string big(kMaxMessageBytes + 1, ' ');
  const std::vector<FramingCase> cases = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {{Kind::Message, "{}"}, {Kind::Message, "[1]"}}},
      {"any case, a Content-Type and a bare line feed",
       "content-LENGTH:  4 \r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\n\nnull",
       {{Kind::Message, "null"}}},
      {"no Content-Length: refused, the next message read",
       "Content-Type: x\r\n\r\n{}\r\nContent-Length: 2\r\n\r\n[]",
       {{Kind::BadHeader, ""}, {Kind::Message, "[]"}}},
      {"a length that is no number",
       "Content-Length: -1\r\n\r\nContent-Length: 1\r\n\r\n1",
       {{Kind::BadHeader, ""}, {Kind::Message, "1"}}},
      {"a line that is no header",
       "hello\r\n\r\nContent-Length: 1\r\n\r\n2",
       {{Kind::BadHeader, ""}, {Kind::Message, "2"}}},
      {"a body over the limit skipped",
       "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big +
           "Content-Length: 2\r\n\r\n{}",
       {{Kind::TooLarge, ""}, {Kind::Message, "{}"}}},
      {"a body cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"a header cut short", "Content-Length: 10\r\n", {}},
  };
  for (const FramingCase& c : cases) {
    const std::vector<Frame> frames = frames_of(c.input);
    ASSERT_EQ(frames.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].kind, c.expected[i].first) << c.what;
      EXPECT_EQ(frames[i].body, c.expected[i].second) << c.what;
    }
  }
}

TEST(MessageFraming, WritesTheLengthInBytes) {
  std::string sink;
  {
    StringOutputStream out(sink);
    write_frame(out, "{\"a\":\"\xC3\xA9\"}");
    EXPECT_EQ(sink, "Content-Length: 10\r\n\r\n{\"a\":\"\xC3\xA9\"}");
  }
}

}  // namespace
}  // namespace kora::lsp
