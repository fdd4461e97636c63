// A log of fixed-size records, as pass 1 writes its notes and pass 2 reads them.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

namespace kora {

// Records appended in blocks that never move, so that a large source costs no copy of its
// notes as they grow, and read back in the order written.
template <typename Record>
class NoteLog {
 public:
  void clear() {
    blocks_.clear();
    size_ = 0;
    last_ = nullptr;
  }
  void push_back(const Record& record) {
    const std::size_t slot = size_ & (kBlockRecords - 1);
    if (slot == 0) add_block();
    last_[slot] = record;
    ++size_;
  }
  Record& back() { return last_[(size_ - 1) & (kBlockRecords - 1)]; }
  // Drops the last records, as if they had not been appended.
  void drop_last(std::size_t count) {
    size_ -= count;
    blocks_.resize((size_ + kBlockRecords - 1) / kBlockRecords);
    last_ = blocks_.empty() ? nullptr : blocks_.back().get();
  }
  std::size_t size() const { return size_; }
  const Record& operator[](std::size_t i) const {
    return blocks_[i / kBlockRecords][i & (kBlockRecords - 1)];
  }

 private:
  // A power of two, so that a record's place is a mask and a shift.
  static constexpr std::size_t kBlockRecords =
      std::bit_floor((std::size_t{64} << 10) / sizeof(Record));
  // Out of line, so that appending a record stays a few instructions wherever it is done.
  [[gnu::noinline]] void add_block() {
    blocks_.push_back(std::make_unique_for_overwrite<Record[]>(kBlockRecords));
    last_ = blocks_.back().get();
  }

  std::vector<std::unique_ptr<Record[]>> blocks_;
  std::size_t size_ = 0;
  Record* last_ = nullptr;  // the last block
};

}  // namespace kora
