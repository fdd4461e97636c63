#include "source/pass_one_notes.h"

namespace kora {

void PassOneNotes::start_file() {
  statements_.clear();
  labels_.clear();
  names_.clear();
  bytes_log_.clear();
  replaying_ = false;
  has_bytes_ = false;
}

void PassOneNotes::note_bytes() {
  std::uint64_t& statement = statements_.back();
  // Pass 2 reads no operand of the statement.
  if (const std::uint64_t names = statement >> kOperandsShift; names != 0) {
    names_.drop_last(names);
    statement &= ~(std::uint64_t{0xFF} << kOperandsShift);
  }
  statement |= kBytesNoted;
  std::uint8_t words = 0;
  for (std::size_t i = 0; i < emitted_count_; ++i) {
    if (emitted_[i].word) words |= static_cast<std::uint8_t>(1u << i);
  }
  bytes_log_.push_back(static_cast<std::uint8_t>(emitted_count_ | words << 3));
  for (std::size_t i = 0; i < emitted_count_; ++i) {
    if (emitted_[i].word) bytes_log_.push_back(static_cast<std::uint8_t>(emitted_[i].value >> 8));
    bytes_log_.push_back(static_cast<std::uint8_t>(emitted_[i].value & 0xFF));
  }
}

void PassOneNotes::begin_pass_two() {
  replaying_ = true;
  next_statement_ = next_label_ = next_name_ = names_end_ = next_byte_ = 0;
}

const NotedFields* PassOneNotes::next_statement(std::string_view line) {
  next_name_ = names_end_;
  has_bytes_ = false;
  if (!replaying_ || next_statement_ == statements_.size()) return nullptr;
  const std::uint64_t record = statements_[next_statement_++];
  names_end_ += record >> kOperandsShift;
  if ((record >> kLineCheckShift & 0xFF) != line_check(line)) {
    replaying_ = false;
    return nullptr;
  }
  if ((record & kFieldsNoted) == 0) return nullptr;
  fields_.kind = static_cast<StatementKind>(record >> kKindShift & 0x03);
  fields_.label_length = static_cast<std::uint8_t>(record & kLabelLengthMask);
  if (fields_.label_length != 0) fields_.label_symbol = labels_[next_label_++];
  const auto operation = static_cast<std::uint16_t>(record >> kOperationShift);
  fields_.directive = static_cast<std::uint8_t>(operation);
  fields_.instruction = unpack_instruction(operation);
  fields_.operands_at = static_cast<std::uint16_t>(record >> kOperandsAtShift);
  fields_.operand_char = static_cast<std::uint8_t>(record >> kOperandCharShift);
  if ((record & kBytesNoted) != 0) take_noted_bytes();
  return &fields_;
}

void PassOneNotes::take_noted_bytes() {
  const std::uint8_t shape = bytes_log_[next_byte_++];
  bytes_.count = shape & 0x07;
  for (std::size_t i = 0; i < bytes_.count; ++i) {
    Emitted& item = bytes_.items[i];
    item.word = (shape >> (3 + i) & 1) != 0;
    item.value = bytes_log_[next_byte_++];
    if (item.word) {
      item.value = static_cast<std::uint16_t>(item.value << 8 | bytes_log_[next_byte_++]);
    }
  }
  has_bytes_ = true;
}

const NotedName* PassOneNotes::name_at(std::uint32_t start) {
  if (!replaying_) return nullptr;
  // Notes of operands this pass stepped over are passed by.
  for (; next_name_ < names_end_; ++next_name_) {
    const std::uint64_t record = names_[next_name_];
    const auto noted_start = static_cast<std::uint32_t>(record & 0xFFFF);
    if (noted_start > start) return nullptr;
    if (noted_start < start) continue;
    ++next_name_;
    name_.start = noted_start;
    name_.end = noted_start + static_cast<std::uint32_t>(record >> 16 & 0xFF);
    name_.end_char = static_cast<std::uint8_t>(record >> 24);
    name_.symbol = static_cast<std::uint32_t>(record >> 32);
    return &name_;
  }
  return nullptr;
}

}  // namespace kora
