#include "output/listing.h"

#include <charconv>
#include <cstring>

#include "codegen/location_counter.h"
#include "driver/file_state.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "output/line_reference.h"
#include "source/line_numbers.h"
#include "source/scanner.h"
#include "text/hex.h"
#include "tool/version.h"

namespace kora {

bool Listing::close() {
  const bool written = listing_file_->flush();
  listing_file_ = nullptr;
  return written;
}

void Listing::start_file() {
  list_this_line_ = false;
  page_number_ = 1;
  page_title_.assign(kTitleWidth, ' ');
}

void Listing::begin_pass_two() {
  list_this_line_ = options_.opt_listing;
  page_line_ = 99;
}

void Listing::turn_on() { list_this_line_ = options_.opt_listing; }

void Listing::set_page_title(std::string_view title) {
  page_title_.assign(title.substr(0, kTitleWidth));
  page_title_.resize(kTitleWidth, ' ');
}

namespace {

char* put_spaces(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = ' ';
  return out;
}

}  // namespace

void Listing::start_statement(ListedAs listed) {
  listed_as_ = listed;
  statement_listed_ = list_this_line_;
  source_pending_ = true;
  line_byte_count_ = 0;
}

char* Listing::put_line_head(char* p, int n) const {
  const bool forced = n < 0;
  const bool with_address = listed_as_ == ListedAs::Code || listed_as_ == ListedAs::Address;
  const bool numbers = pass_.list().list_opt_line_numbers;
  if (numbers) {
    if (source_pending_) {
      p = put_line_reference(p, lines_.copy_file(), lines_.line());
    } else {
      p = put_spaces(p, 5);
    }
  }
  *p++ = ' ';
  p = with_address && !forced ? put_hex_word(p, list_address_) : put_spaces(p, 4);
  *p++ = ' ';
  if (listed_as_ != ListedAs::Code) {
    int area = numbers ? 9 : 12;
    if (listed_as_ == ListedAs::Value) {
      p = put_hex_word(p, line_value_);
      area -= 4;
    }
    return put_spaces(p, area);
  }
  for (int i = 1; i <= kBytesPerLine; ++i) {
    p = i <= n ? put_hex_byte(p, line_bytes_[static_cast<std::size_t>(i)]) : put_spaces(p, 2);
    if (!numbers) *p++ = ' ';
  }
  if (numbers) *p++ = ' ';
  return p;
}

void Listing::list_line(int n) {
  if (n < 0) source_pending_ = true;
  if (list_this_line_ || n < 0) {
    const std::string_view source = scan_.source_line;
    if (options_.opt_listing) {
      list_count_line();
      // The line is formatted straight into the file's buffer.
      const std::size_t width = pass_.list().list_opt_line_numbers ? 59 : 61;
      const std::string_view text = source_pending_ ? source.substr(0, width) : std::string_view();
      OutputStream& file = *listing_file_;
      char* p = put_line_head(file.room(kHeadRoom + width + 1), n);
      if (!text.empty()) std::memcpy(p, text.data(), text.size());
      p += text.size();
      *p++ = '\n';
      file.keep(p);
    } else {
      char head[kHeadRoom];
      const char* end = put_line_head(head, n);
      OutputStream& out = standard_output_;
      out.write({head, static_cast<std::size_t>(end - head)});
      out.write(source);
      out.put('\n');
    }
  }
  source_pending_ = false;
  line_byte_count_ = 0;
}

void Listing::list_for_diagnostics() {
  if (!options_.opt_listing || !list_this_line_) list_line(-1);
}

void Listing::end_first_line_only() {
  list_this_line_ = statement_listed_;
  if (!source_pending_) line_byte_count_ = 0;
}

void Listing::last_line_follows() {
  list_this_line_ = statement_listed_;
  line_byte_count_ = 0;
  source_pending_ = true;
}

void Listing::list_now() {
  if (!pass_.two()) return;
  list_address_ = location_.value();
  list_line(0);
}

void Listing::list_value(std::uint16_t value) {
  line_value_ = value;
  list_now();
}

void Listing::list_count_line() {
  if (++page_line_ > kPageLines) list_page_header();
}

void Listing::list_page_header() {
  if (!list_this_line_ || !listing_file_) return;
  OutputStream& file = *listing_file_;
  if (page_number_ != 1) file.put('\f');
  file.write(file_.program_id);
  file.write("    ");
  file.write("VORTAN8 Assembler ");
  file.write(kVersion);
  file.write("               ");
  file.write(file_.date_time_text);
  file.write(page_title_);
  // The page number in four digits at least, without a formatted print on every page.
  char digits[16];
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, page_number_).ptr - digits);
  file.write("    PAGE ");
  if (length < 4) file.write(std::string_view("0000", 4 - length));
  file.write({digits, length});
  file.write("\n\n");
  ++page_number_;
  page_line_ = 4;
}

void Listing::list_text(std::string_view text, bool newline) {
  OutputStream& sink = options_.opt_listing ? *listing_file_ : standard_output_;
  sink.write(text);
  if (newline) sink.put('\n');
}

void Listing::list_report_line(std::string_view text) {
  list_count_line();
  listing_file_->write(text);
  listing_file_->put('\n');
}

void Listing::collect_bytes(std::uint16_t address, std::uint8_t first, std::uint8_t second,
                            bool pair) {
  if (line_byte_count_ >= kBytesPerLine) list_line(line_byte_count_);
  if (line_byte_count_ == 0) list_address_ = address;
  line_bytes_[static_cast<std::size_t>(++line_byte_count_)] = first;
  if (pair && line_byte_count_ < 5)
    line_bytes_[static_cast<std::size_t>(++line_byte_count_)] = second;
}

}  // namespace kora
