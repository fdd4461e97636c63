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
  void open(OutputStream& file) { listing_file_ = &file; }
  // Flushes the listing file and lets go of it; false when writing it failed.
  bool close();
  void start_file();
  // Pass 2 lists its lines (when the run lists at all); the first one opens a page.
  void begin_pass_two();

  // LIST and UNL: the following lines are listed (when the run lists at all) or not.
  void turn_on();
  void turn_off() { list_this_line_ = false; }

  // A new statement, listed as `listed`; no source line or code byte of it is printed yet.
  void start_statement(ListedAs listed);
  // n of 0 or more: an ordinary line with the first n collected bytes; below 0: a forced
  // line, printed even while listing is off, without address and bytes.
  void list_line(int n);
  void list_now();
  // list_now for a line that shows a value in place of code bytes (EQU, a label alone); a
  // forced line of the statement shows the same value.
  void list_value(std::uint16_t value);
  // The statement's last line, with the bytes collected and not yet printed, if any.
  void list_collected_bytes() {
    if (line_byte_count_ != 0) list_line(line_byte_count_);
  }
  // The forced line of a statement with a printable diagnostic, unless its lines are listed.
  void list_for_diagnostics();
  void list_count_line();
  void list_page_header();
  void list_text(std::string_view text, bool newline);
  // A line of the reports behind the source (the summary, the undefined symbols, the map),
  // counted on the page.
  void list_report_line(std::string_view text);
  // Collects the bytes of one byte or word emitted at address, printing a full line first.
  void collect_bytes(std::uint16_t address, std::uint8_t first, std::uint8_t second, bool pair);
  void set_page_title(std::string_view title);

  // A string or byte list under its truncating option is listed on one line only. Called
  // before each byte, first_line_only stops listing the statement's lines once its first is
  // printed; end_first_line_only lists lines again and drops the bytes collected after it.
  void first_line_only() {
    if (!source_pending_) list_this_line_ = false;
  }
  void end_first_line_only();
  // A string emitted backwards shows its last line only, with the source line:
  // last_line_only stops listing the statement's lines, last_line_follows drops the bytes
  // not printed and lists the rest on one line, with the source.
  void last_line_only() { list_this_line_ = false; }
  void last_line_follows();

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
  OutputStream* listing_file_ = nullptr;
  bool list_this_line_ = false;
  // Whether the statement's lines were listed when it started.
  bool statement_listed_ = false;
  bool source_pending_ = false;
  // Positions 1 to 4; a statement never puts a word behind more than one single byte, so
  // a fifth entry is never shown but keeps a stray one inside the array.
  std::array<std::uint8_t, 6> line_bytes_{};
  int line_byte_count_ = 0;
  std::uint16_t list_address_ = 0;
  std::uint64_t page_line_ = 0;
  std::uint32_t page_number_ = 1;
  std::string page_title_;
  ListedAs listed_as_ = ListedAs::Code;
  std::uint16_t line_value_ = 0;
};

}  // namespace kora
