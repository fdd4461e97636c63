#include "source/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "source/scanner.h"

namespace kora {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kWord = sizeof(std::uint64_t);
static_assert(kWord >= kLinePadding);
// A joined line grown by one huge line is given back before the next such line.
constexpr std::size_t kKeptCapacity = 1 << 16;
constexpr char kCtrlZ = 0x1A;

// The first line feed in [from, to), or nullptr. Source lines are short, so a word at a
// time inline beats a library search per line; up to seven bytes behind `to` are read.
char* find_line_feed(char* from, const char* to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (char* p = from; p < to; p += kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, kWord);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // A byte of x is zero where the word holds a line feed; the lowest byte flagged is
    // the first such byte (a borrow can only flag bytes above a zero byte).
    const std::uint64_t x = word ^ (kOnes * '\n');
    const std::uint64_t flagged = (x - kOnes) & ~x & kHighBits;
    if (flagged != 0) {
      char* found = p + std::countr_zero(flagged) / 8;
      return found < to ? found : nullptr;
    }
  }
  return nullptr;
}

// A digest of a block, to tell a file that gives other bytes when it is read again: four
// lanes of multiply and rotate over 64-bit words. Each step is a bijection, so a change
// within one word always changes the digest; the cost is small next to reading the block.
std::uint64_t block_digest(const char* data, std::size_t length) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15;
  std::uint64_t lanes[4] = {length, length ^ 1, length ^ 2, length ^ 3};
  const auto step = [](std::uint64_t lane, std::uint64_t word) {
    return std::rotl((lane ^ word) * kOdd, 31);
  };
  std::size_t at = 0;
  for (; at + 4 * kWord <= length; at += 4 * kWord) {
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + at + k * kWord, kWord);
      lanes[k] = step(lanes[k], word);
    }
  }
  for (; at < length; at += kWord) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + at, std::min(kWord, length - at));
    lanes[0] = step(lanes[0], word);
  }
  std::uint64_t digest =
      lanes[0] ^ std::rotl(lanes[1], 16) ^ std::rotl(lanes[2], 32) ^ std::rotl(lanes[3], 48);
  // The lanes' high bits reach the low ones.
  digest ^= digest >> 33;
  digest *= 0xFF51AFD7ED558CCD;
  digest ^= digest >> 33;
  return digest;
}

}  // namespace

LineReader::LineReader(std::unique_ptr<InputStream> input)
    : input_(std::move(input)), buffer_(kBufferSize + kWord) {}

bool LineReader::refill() {
  lines_lie_whole_ = false;
  const long n = input_->read(buffer_.data(), kBufferSize);
  if (n < 0) {
    failed_ = true;
    return false;
  }
  // The end of the file counts as a block, so that a file that grew or shrank by whole
  // blocks differs too.
  if (!note_block(static_cast<std::size_t>(n))) {
    changed_ = true;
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
  lines_lie_whole_ = !buffer_holds_nul_ && !at_end_;
  return length_ > 0;
}

ReadResult LineReader::read_line(std::string_view& line) {
  // Nearly every line lies whole in the buffer: its line end is overwritten with the
  // zero byte behind its text, and the line is used where it lies.
  if (lines_lie_whole_) {
    char* start = buffer_.data() + position_;
    char* line_feed = find_line_feed(start, buffer_.data() + length_);
    if (line_feed != nullptr) {
      auto kept = static_cast<std::size_t>(line_feed - start);
      position_ += kept + 1;
      if (kept > 0 && start[kept - 1] == '\r') --kept;
      start[kept] = '\0';
      line = std::string_view(start, kept);
      return ReadResult::Line;
    }
  }
  return read_split_line(line);
}

ReadResult LineReader::read_split_line(std::string_view& line) {
  try {
    return read_joined_line(line);
  } catch (const std::bad_alloc&) {
    std::string().swap(joined_);
    failed_ = true;
    lines_lie_whole_ = false;
    return ReadResult::TooLong;
  }
}

ReadResult LineReader::read_joined_line(std::string_view& line) {
  if (joined_.capacity() > kKeptCapacity) std::string().swap(joined_);
  joined_.clear();
  bool taken = false;
  bool ended_by_line_feed = false;
  bool may_hold_nul = false;
  while (!at_end_ && !failed_ && !changed_) {
    if (position_ == length_) {
      if (ctrl_z_seen_) {
        at_end_ = true;
        lines_lie_whole_ = false;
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
    joined_.append(start, taken_here);
    taken = taken || taken_here > 0;
    may_hold_nul = may_hold_nul || buffer_holds_nul_;
    position_ += taken_here;
    if (line_feed == nullptr) continue;
    ++position_;
    ended_by_line_feed = true;
    break;
  }
  if (failed_) return ReadResult::Error;
  if (changed_) return ReadResult::Changed;
  if (!ended_by_line_feed && !taken) return ReadResult::End;
  if (!joined_.empty() && joined_.back() == '\r') joined_.pop_back();
  if (may_hold_nul) {
    // A zero byte ends the line's text.
    const std::size_t zero = joined_.find('\0');
    if (zero != std::string::npos) joined_.resize(zero);
  }
  const std::size_t length = joined_.size();
  joined_.append(kLinePadding, '\0');
  line = std::string_view(joined_.data(), length);
  return ReadResult::Line;
}

bool LineReader::note_block(std::size_t length) {
  const std::uint64_t digest = block_digest(buffer_.data(), length);
  if (!checking_) {
    digests_.push_back(digest);
    return true;
  }
  return blocks_checked_ < digests_.size() && digests_[blocks_checked_++] == digest;
}

void LineReader::check_against(std::vector<std::uint64_t> digests) {
  digests_ = std::move(digests);
  checking_ = true;
  blocks_checked_ = 0;
}

bool LineReader::rewind() {
  position_ = length_ = 0;
  at_end_ = failed_ = ctrl_z_seen_ = buffer_holds_nul_ = lines_lie_whole_ = changed_ = false;
  check_against(std::move(digests_));
  return input_->rewind();
}

}  // namespace kora
