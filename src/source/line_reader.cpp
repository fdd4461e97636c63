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
  if (n == 0) at_end_ = true;
  return n > 0;
}

ReadResult LineReader::read_line(std::string& line) {
  if (line.capacity() > kKeptCapacity) std::string().swap(line);
  line.clear();
  bool taken = false;
  bool ended_by_line_feed = false;
  while (!at_end_ && !failed_) {
    if (position_ == length_ && !refill()) break;
    const char* start = buffer_.data() + position_;
    const std::size_t available = length_ - position_;
    const char* stop = start;
    const char* const limit = start + available;
    while (stop < limit && *stop != '\n' && *stop != kCtrlZ) ++stop;
    line.append(start, static_cast<std::size_t>(stop - start));
    taken = taken || stop > start;
    position_ += static_cast<std::size_t>(stop - start);
    if (stop == limit) continue;
    ++position_;
    if (*stop == kCtrlZ) {
      at_end_ = true;
      break;
    }
    ended_by_line_feed = true;
    break;
  }
  if (failed_) return ReadResult::Error;
  if (!ended_by_line_feed && !taken) return ReadResult::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t zero = line.find('\0');
  if (zero != std::string::npos) line.resize(zero);
  return ReadResult::Line;
}

bool LineReader::rewind() {
  position_ = length_ = 0;
  at_end_ = failed_ = false;
  return input_->rewind();
}

}  // namespace kora
