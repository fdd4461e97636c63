// The numbers the listing and the cross-reference map give a line: the number of its COPY
// file (0 in the main source) and the line's number in that file, counted in pass 2. They
// change as the reader meets COPY and END, so a line listed after its COPY statement has
// run shows the COPY file's numbers.
#pragma once

#include <cstdint>

namespace kora {

class LineNumbers {
 public:
  void start_pass() {
    source_line_number_ = 0;
    copy_file_number_ = 0;
  }
  // A COPY statement takes the next COPY file number, whether or not its file opens.
  void number_copy_file() { ++copy_file_number_; }
  void enter_copy_file() {
    copy_line_number_ = 0;
    in_copy_file_ = true;
  }
  void leave_copy_file() { in_copy_file_ = false; }
  void count_line() {
    if (in_copy_file_) {
      ++copy_line_number_;
    } else {
      ++source_line_number_;
    }
  }

  bool in_copy_file() const { return in_copy_file_; }
  std::uint32_t copy_file() const { return in_copy_file_ ? copy_file_number_ : 0; }
  std::uint32_t line() const { return in_copy_file_ ? copy_line_number_ : source_line_number_; }

 private:
  bool in_copy_file_ = false;
  std::uint32_t source_line_number_ = 0;
  std::uint32_t copy_line_number_ = 0;
  std::uint32_t copy_file_number_ = 0;
};

}  // namespace kora
