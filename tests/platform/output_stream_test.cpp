// The buffered output stream: bytes come out whole and in order however they were put in,
// across many refills of its buffer, and a sink that fails once leaves the error set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kora::testing {
namespace {

// Keeps what is handed out; refuses everything from the failing call on.
class RecordingStream : public OutputStream {
 public:
  std::string out;
  int calls = 0;
  int fail_from_call = 0;  // 0: never

 protected:
  bool write_out(const char* data, std::size_t n) override {
    ++calls;
    if (fail_from_call != 0 && calls >= fail_from_call) return false;
    out.append(data, n);
    return true;
  }
};

TEST(OutputStream, KeepsEveryByteInOrderAcrossRefills) {
  RecordingStream stream;
  std::string expected;
  const std::string big(300000, 'B');  // more than a whole buffer in one write
  for (int round = 0; round < 3000; ++round) {
    const std::string line = "line " + std::to_string(round);
    stream.write(line);
    stream.put('\n');
    char* room = stream.room(70);
    std::memset(room, 'r', 70);
    stream.keep(room + round % 71);
    stream.write(std::string_view());
    expected += line + "\n" + std::string(static_cast<std::size_t>(round % 71), 'r');
    if (round == 1500) {
      stream.write(big);
      expected += big;
    }
  }
  EXPECT_TRUE(stream.flush());
  EXPECT_GT(stream.calls, 5);
  EXPECT_EQ(stream.out.size(), expected.size());
  EXPECT_TRUE(stream.out == expected);
}

TEST(OutputStream, AFailedHandOutStaysAnError) {
  RecordingStream stream;
  stream.fail_from_call = 1;
  stream.write("lost");
  EXPECT_FALSE(stream.flush());
  EXPECT_TRUE(stream.error());
  stream.write(std::string(200000, 'x'));
  EXPECT_FALSE(stream.flush());
  EXPECT_EQ(stream.calls, 1);  // nothing more is tried once the stream has failed
  EXPECT_TRUE(stream.out.empty());
}

}  // namespace
}  // namespace kora::testing
