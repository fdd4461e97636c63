// Which pass of a file the run is in, and the listing options as they stand in that pass.
#pragma once

namespace kora {

// The per-pass copies of the listing options: each pass starts from the command line's, and
// OPTION changes them for the rest of the pass.
struct ListOptions {
  bool list_opt_byte = false;
  bool list_opt_data = false;
  bool list_opt_reduced_xref = false;
  bool list_opt_text = false;
  bool list_opt_xref = false;
  bool list_opt_no_warnings = false;
  bool list_opt_line_numbers = false;
};

// Pass 1 or pass 2 of the current file, with its listing options; pass 2 stays current after
// it ends, until the next file's pass 1. Before the first pass neither is.
class Pass {
 public:
  // Each pass begins with the listing options of the command line.
  void begin_pass_one(const ListOptions& list) {
    pass_one_ = true;
    pass_two_ = false;
    list_ = list;
  }
  void begin_pass_two(const ListOptions& list) {
    pass_one_ = false;
    pass_two_ = true;
    list_ = list;
  }
  bool one() const { return pass_one_; }
  bool two() const { return pass_two_; }

  const ListOptions& list() const { return list_; }
  // OPTION changes the listing options for the rest of the pass.
  void set_list(const ListOptions& list) { list_ = list; }

 private:
  bool pass_one_ = false;
  bool pass_two_ = false;
  ListOptions list_;
};

}  // namespace kora
