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

void Listing::start_file() {
  list_this_line = false;
  page_number = 1;
  page_title.assign(kTitleWidth, ' ');
}

void Listing::set_page_title(std::string_view title) {
  page_title.assign(title.substr(0, kTitleWidth));
  page_title.resize(kTitleWidth, ' ');
}

namespace {

char* put_spaces(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = ' ';
  return out;
}

}  // namespace

void Listing::start_statement(ListedAs listed) {
  listed_as_ = listed;
  source_pending = true;
  line_byte_count = 0;
}

char* Listing::put_line_head(char* p, int n) const {
  const bool forced = n < 0;
  const bool with_address = listed_as_ == ListedAs::Code || listed_as_ == ListedAs::Address;
  const bool numbers = pass_.list().list_opt_line_numbers;
  if (numbers) {
    if (source_pending) {
      p = put_line_reference(p, lines_.copy_file(), lines_.line());
    } else {
      p = put_spaces(p, 5);
    }
  }
  *p++ = ' ';
  p = with_address && !forced ? put_hex_word(p, list_address) : put_spaces(p, 4);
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
    p = i <= n ? put_hex_byte(p, line_bytes[static_cast<std::size_t>(i)]) : put_spaces(p, 2);
    if (!numbers) *p++ = ' ';
  }
  if (numbers) *p++ = ' ';
  return p;
}

void Listing::list_line(int n) {
  if (n < 0) source_pending = true;
  if (list_this_line || n < 0) {
    const std::string_view source = scan_.source_line;
    if (options_.opt_listing) {
      list_count_line();
      // The line is formatted straight into the file's buffer.
      const std::size_t width = pass_.list().list_opt_line_numbers ? 59 : 61;
      const std::string_view text = source_pending ? source.substr(0, width) : std::string_view();
      OutputStream& file = *listing_file;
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
  source_pending = false;
  line_byte_count = 0;
}

void Listing::list_now() {
  if (!pass_.two()) return;
  list_address = location_.value();
  list_line(0);
}

void Listing::list_value(std::uint16_t value) {
  line_value_ = value;
  list_now();
}

void Listing::list_count_line() {
  if (++page_line > kPageLines) list_page_header();
}

void Listing::list_page_header() {
  if (!list_this_line || !listing_file) return;
  OutputStream& file = *listing_file;
  if (page_number != 1) file.put('\f');
  file.write(file_.program_id);
  file.write("    ");
  file.write("VORTAN8 Assembler ");
  file.write(kVersion);
  file.write("               ");
  file.write(file_.date_time_text);
  file.write(page_title);
  // The page number in four digits at least, without a formatted print on every page.
  char digits[16];
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, page_number).ptr - digits);
  file.write("    PAGE ");
  if (length < 4) file.write(std::string_view("0000", 4 - length));
  file.write({digits, length});
  file.write("\n\n");
  ++page_number;
  page_line = 4;
}

void Listing::list_text(std::string_view text, bool newline) {
  OutputStream& sink = options_.opt_listing ? *listing_file : standard_output_;
  sink.write(text);
  if (newline) sink.put('\n');
}

void Listing::collect_bytes(std::uint16_t address, std::uint8_t first, std::uint8_t second,
                            bool pair) {
  if (line_byte_count >= kBytesPerLine) list_line(line_byte_count);
  if (line_byte_count == 0) list_address = address;
  line_bytes[static_cast<std::size_t>(++line_byte_count)] = first;
  if (pair && line_byte_count < 5) line_bytes[static_cast<std::size_t>(++line_byte_count)] = second;
}

}  // namespace kora
