#include "source/line_reader.h"

#include <cstring>

namespace kora {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// A line buffer grown by one huge line is given back before the next line.
constexpr std::size_t kKeptCapacity = 1 << 16;
constexpr char kCtrlZ = 0x1A;

}  // namespace

LineReader::LineReader(std::unique_ptr<InputStream> input)
    : input_(std::move(input)), buffer_(kBufferSize) {}

bool LineReader::refill() {
  const long n = input_->read(buffer_.data(), buffer_.size());
  if (n < 0) {
    failed_ = true;
    return false;
  }
  position_ = 0;
  length_ = static_cast<std::size_t>(n);
  // A Ctrl-Z ends the file: the buffer is cut there, and nothing after it is read.
  const void* ctrl_z = std::memchr(buffer_.data(), kCtrlZ, length_);
  if (ctrl_z != nullptr) {
    length_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.data());
    ctrl_z_seen_ = true;
  }
  buffer_holds_nul_ = std::memchr(buffer_.data(), '\0', length_) != nullptr;
  if (n == 0) at_end_ = true;
  return length_ > 0;
}

ReadResult LineReader::read_line(std::string& line) {
  if (line.capacity() > kKeptCapacity) std::string().swap(line);
  // Nearly every line lies whole in the buffer: taken in one copy, without the loop below.
  if (position_ < length_ && !buffer_holds_nul_ && !at_end_ && !failed_) {
    const char* start = buffer_.data() + position_;
    const void* line_feed = std::memchr(start, '\n', length_ - position_);
    if (line_feed != nullptr) {
      const auto taken = static_cast<std::size_t>(static_cast<const char*>(line_feed) - start);
      std::size_t kept = taken;
      if (kept > 0 && start[kept - 1] == '\r') --kept;
      line.assign(start, kept);
      position_ += taken + 1;
      return ReadResult::Line;
    }
  }
  line.clear();
  bool taken = false;
  bool ended_by_line_feed = false;
  bool may_hold_nul = false;
  while (!at_end_ && !failed_) {
    if (position_ == length_) {
      if (ctrl_z_seen_) {
        at_end_ = true;
        break;
      }
      if (!refill()) continue;
    }
    const char* start = buffer_.data() + position_;
    const std::size_t available = length_ - position_;
    const void* line_feed = std::memchr(start, '\n', available);
    const std::size_t taken_here =
        line_feed == nullptr
            ? available
            : static_cast<std::size_t>(static_cast<const char*>(line_feed) - start);
    line.append(start, taken_here);
    taken = taken || taken_here > 0;
    may_hold_nul = may_hold_nul || buffer_holds_nul_;
    position_ += taken_here;
    if (line_feed == nullptr) continue;
    ++position_;
    ended_by_line_feed = true;
    break;
  }
  if (failed_) return ReadResult::Error;
  if (!ended_by_line_feed && !taken) return ReadResult::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (may_hold_nul) {
    // A zero byte ends the line's text.
    const std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
  }
  return ReadResult::Line;
}

bool LineReader::rewind() {
  position_ = length_ = 0;
  at_end_ = failed_ = ctrl_z_seen_ = buffer_holds_nul_ = false;
  return input_->rewind();
}

}  // namespace kora
