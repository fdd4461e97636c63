// The paged listing: one line per statement with its address and code bytes, page
// headers every 60 lines, and forced lines for statements with diagnostics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kora {

class LineNumbers;
class LocationCounter;
class Pass;
class Scanner;
struct FileState;
struct Options;

// Whether and how a statement's line is listed: with its address and code bytes
// (instructions, data), with its address alone (location directives), with a value in place
// of the code bytes (EQU, a label alone), as text alone; or only when it carries a printable
// diagnostic, then as text alone.
enum class ListedAs : std::uint8_t { Code, Address, Value, Text, OnlyWithDiagnostics };

class Listing {
 public:
  static constexpr int kPageLines = 60;
  static constexpr std::size_t kTitleWidth = 60;
  // Code bytes a listing line shows.
  static constexpr int kBytesPerLine = 4;

  Listing(const Pass& pass, const Options& options, const LocationCounter& location,
          const Scanner& scan, const LineNumbers& lines, const FileState& file,
          OutputStream& standard_output)
      : pass_(pass),
        options_(options),
        location_(location),
        scan_(scan),
        lines_(lines),
        file_(file),
        standard_output_(standard_output) {}

  // The listing file is owned by the run, which puts it in place once the source is done.
  void open(OutputStream& file) { listing_file = &file; }
  void close() { listing_file = nullptr; }
  void start_file();

  // A new statement, listed as `listed`; no source line or code byte of it is printed yet.
  void start_statement(ListedAs listed);
  // n of 0 or more: an ordinary line with the first n collected bytes; below 0: a forced
  // line, printed even while listing is off, without address and bytes.
  void list_line(int n);
  void list_now();
  // list_now for a line that shows a value in place of code bytes (EQU, a label alone); a
  // forced line of the statement shows the same value.
  void list_value(std::uint16_t value);
  void list_count_line();
  void list_page_header();
  void list_text(std::string_view text, bool newline);
  // Collects the bytes of one byte or word emitted at address, printing a full line first.
  void collect_bytes(std::uint16_t address, std::uint8_t first, std::uint8_t second, bool pair);
  void set_page_title(std::string_view title);

  OutputStream* listing_file = nullptr;
  bool list_this_line = false;
  bool source_pending = false;
  // Positions 1 to 4; a statement never puts a word behind more than one single byte, so
  // a fifth entry is never shown but keeps a stray one inside the array.
  std::array<std::uint8_t, 6> line_bytes{};
  int line_byte_count = 0;
  std::uint16_t list_address = 0;
  std::uint64_t page_line = 0;
  std::uint32_t page_number = 1;
  std::string page_title;

 private:
  // The most a line's head takes: line reference, address and code bytes.
  static constexpr std::size_t kHeadRoom = 32;
  // Writes the head of a listing line for list_line(n) at p; returns its end.
  char* put_line_head(char* p, int n) const;

  const Pass& pass_;
  const Options& options_;
  const LocationCounter& location_;
  const Scanner& scan_;
  const LineNumbers& lines_;
  const FileState& file_;
  // Where listed lines go without a listing file.
  OutputStream& standard_output_;
  ListedAs listed_as_ = ListedAs::Code;
  std::uint16_t line_value_ = 0;
};

}  // namespace kora
