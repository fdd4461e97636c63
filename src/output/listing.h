// The paged listing: one line per statement with its address and code bytes, page
// headers every 60 lines, and forced lines for statements with diagnostics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/platform.h"

namespace kora {

class Assembler;

class Listing {
 public:
  static constexpr int kPageLines = 60;
  static constexpr std::size_t kTitleWidth = 60;

  explicit Listing(Assembler& as) : as_(as) {}

  // The listing file is owned by the run, which puts it in place once the source is done.
  void open(OutputStream& file) { listing_file = &file; }
  void close() { listing_file = nullptr; }
  void start_file();
  void reset_title_state();

  // n of 0 or more: an ordinary line with the first n collected bytes; below 0: a forced
  // line, printed even while listing is off, without address and bytes.
  void list_line(int n);
  void list_now();
  void list_count_line();
  void list_page_header();
  void list_text(std::string_view text, bool newline);
  // Collects the bytes of one emitted byte or word at the current location, printing a
  // full line first.
  void collect_bytes(std::uint8_t first, std::uint8_t second, bool pair);
  void set_page_title(std::string_view title);

  OutputStream* listing_file = nullptr;
  bool list_this_line = false;
  bool source_pending = false;
  // Positions 1 to 4; a statement never puts a word behind more than one single byte, so
  // a fifth entry is never shown but keeps a stray one inside the array.
  std::array<std::uint8_t, 6> line_bytes{};
  int line_byte_count = 0;
  std::uint16_t list_address = 0;
  int list_bytes_per_line = 4;
  std::uint64_t page_line = 0;
  std::uint32_t page_number = 1;
  std::string page_title;
  std::string header_title;

 private:
  Assembler& as_;
};

}  // namespace kora
