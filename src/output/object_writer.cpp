#include "output/object_writer.h"

#include <array>
#include <string>

#include "driver/diagnostics.h"
#include "driver/file_state.h"
#include "objfile/format.h"
#include "symbols/attributes.h"
#include "text/hex.h"
#include "tool/version.h"

namespace kora {

namespace tags = objfile::tags;
namespace trailer = objfile::trailer;
using objfile::add_to_sum;
using objfile::checksum_of;
using objfile::field_length;
using objfile::kRecordLimit;
using objfile::kWordDigits;

void ObjectWriter::obj_put_char(char c) {
  obj_record_buffer_[obj_record_length_++] = c;
  obj_checksum_ = add_to_sum(obj_checksum_, c);
}

void ObjectWriter::obj_put_hex_byte(std::uint16_t v) {
  obj_put_char(hex_digit(v >> 4));
  obj_put_char(hex_digit(v));
}

namespace {

// What the two digits of each byte add to the checksum.
constexpr std::array<std::uint16_t, 256> kPairSums = [] {
  std::array<std::uint16_t, 256> sums{};
  for (std::size_t v = 0; v < sums.size(); ++v) {
    sums[v] = add_to_sum(add_to_sum(0, kHexPairs[v][0]), kHexPairs[v][1]);
  }
  return sums;
}();

}  // namespace

void ObjectWriter::obj_put_hex_word(std::uint16_t v) {
  // Every code word passes here: its four digits go into the record at once, and into the
  // checksum a byte's pair at a time.
  put_hex_word(obj_record_buffer_.data() + obj_record_length_, v);
  obj_checksum_ =
      static_cast<std::uint16_t>(obj_checksum_ + kPairSums[v >> 8] + kPairSums[v & 0xFF]);
  obj_record_length_ += kWordDigits;
}

void ObjectWriter::close_record() {
  obj_put_char(tags::kChecksum);
  obj_put_hex_word(checksum_of(obj_checksum_));
  obj_put_char(tags::kEndOfRecord);
  obj_checksum_ = 0;
  // The line end is not part of the checksum.
  obj_record_buffer_[obj_record_length_++] = '\n';
  object_file_->write(std::string_view(obj_record_buffer_.data(), obj_record_length_));
  obj_record_length_ = 0;
  if (object_file_->error()) diag_.report_error(ERR_OBJECT_WRITE, Culprit{});
}

void ObjectWriter::obj_begin_field(char field_tag, std::size_t length) {
  if (obj_byte_pending_) {
    // A held byte is flushed before the next field, without the length test.
    obj_put_char(tags::kByte);
    obj_put_hex_byte(obj_pending_word_ >> 8);
    obj_byte_pending_ = false;
  }
  if (obj_record_length_ + length > kRecordLimit) close_record();
  obj_put_char(field_tag);
}

void ObjectWriter::obj_write_header(std::uint16_t size, std::string_view program_id) {
  if (!object_file_) return;
  obj_byte_pending_ = false;
  obj_checksum_ = 0;
  obj_record_length_ = 0;
  // The first field of the first record, put without a field's length test.
  obj_put_char(tags::kProgramHeader);
  obj_put_hex_word(size);
  for (const char c : program_id)
    obj_put_char(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
}

void ObjectWriter::obj_write_ref_field(std::string_view name) {
  if (!object_file_) return;
  obj_begin_field(tags::kReference, field_length(tags::kReference));
  obj_put_hex_word(0);
  for (const char c : name) obj_put_char(c);
}

void ObjectWriter::obj_write_def_field(std::uint16_t flags, std::uint16_t value,
                                       std::string_view name) {
  if (!object_file_) return;
  const bool absolute = (flags & ATTR_ABSOLUTE) != 0;
  const char field_tag =
      (flags & ATTR_SDEF) != 0
          ? (absolute ? tags::kAbsoluteSecondary : tags::kRelocatableSecondary)
          : (absolute ? tags::kAbsoluteDefinition : tags::kRelocatableDefinition);
  obj_begin_field(field_tag, field_length(field_tag));
  obj_put_hex_word(value);
  for (const char c : name) obj_put_char(c);
}

void ObjectWriter::obj_write_load_address(bool absolute, std::uint16_t address) {
  if (!object_file_) return;
  const char field_tag = absolute ? tags::kAbsoluteLoadAddress : tags::kRelocatableLoadAddress;
  obj_begin_field(field_tag, field_length(field_tag));
  obj_put_hex_word(address);
}

void ObjectWriter::obj_write_byte(std::uint8_t byte) {
  if (!object_file_) return;
  if (obj_byte_pending_) {
    obj_pending_word_ = static_cast<std::uint16_t>(obj_pending_word_ | byte);
    obj_byte_pending_ = false;
    obj_begin_field(tags::kAbsoluteWord, field_length(tags::kAbsoluteWord));
    obj_put_hex_word(obj_pending_word_);
  } else {
    obj_pending_word_ = static_cast<std::uint16_t>(byte << 8);
    obj_byte_pending_ = true;
  }
}

void ObjectWriter::obj_write_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref) {
  if (!object_file_) return;
  if ((attr & ATTR_EXTERNAL) != 0) {
    obj_begin_field(tags::kExternalWord, field_length(tags::kExternalWord));
    obj_put_hex_word(ref);
  } else {
    const char field_tag =
        (attr & ATTR_ABSOLUTE) != 0 ? tags::kAbsoluteWord : tags::kRelocatableWord;
    obj_begin_field(field_tag, field_length(field_tag));
  }
  obj_put_hex_word(value);
}

void ObjectWriter::obj_write_trailer() {
  if (!object_file_) return;
  // A field that never fits closes the last record, flushing a held byte into it.
  obj_begin_field(trailer::kStart.front(), kRecordLimit);
  obj_record_length_ = 0;
  // The date and the time of the clock's text: "Wed Mar 05 14:07:09 1997" gives
  // "Mar05 97" and "14:07:09".
  const std::string& stamp = file_.date_time_text;
  const std::string date = stamp.substr(4, 3) + stamp.substr(8, 2) + " " + stamp.substr(22, 2);
  object_file_->write(objfile::trailer_line(file_.program_id, date, stamp.substr(11, 8), kVersion));
  object_file_->put('\n');
  const bool ok = object_file_->flush();
  object_file_ = nullptr;
  if (!ok) diag_.report_error(ERR_OBJECT_WRITE, Culprit{});
}

}  // namespace kora
