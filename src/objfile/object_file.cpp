#include "objfile/object_file.h"

#include <algorithm>

#include "objfile/format.h"
#include "objfile/printable.h"
#include "text/hex.h"

namespace kora::objfile {
namespace {

bool all_hex(std::string_view text) { return std::ranges::all_of(text, is_upper_hex_digit); }

std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool RecordReader::take(std::string_view bytes) {
  while (!bytes.empty() && !stopped_) {
    if (holding_) {
      // A byte follows the held line, so it was a record.
      holding_ = false;
      check_record(held_, lines_);
    }
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    // One character more than a line may hold: a carriage return that the line feed drops.
    if (partial_.size() + piece.size() > kLongestLineChecked + 1) {
      too_long();
      break;
    }
    if (end == std::string_view::npos) {
      partial_.append(piece);
      break;
    }
    std::string_view line = piece;
    if (!partial_.empty()) line = partial_.append(piece);
    line = without_carriage_return(line);
    if (line.size() > kLongestLineChecked) {
      too_long();
      break;
    }
    ++lines_;
    bytes.remove_prefix(end + 1);
    if (bytes.empty()) {
      held_.assign(line);
      holding_ = true;
    } else {
      check_record(line, lines_);
    }
    partial_.clear();
  }
  return !stopped_;
}

void RecordReader::finish() {
  if (stopped_) return;
  std::string_view last;
  if (!partial_.empty()) {
    // The last line has no line feed.
    last = without_carriage_return(partial_);
    if (last.size() > kLongestLineChecked) {
      too_long();
      return;
    }
    ++lines_;
  } else if (holding_) {
    last = held_;
  } else {
    sink_.problem({0, "empty file"});
    return;
  }
  if (last.starts_with(trailer::kStart.front())) {
    check_trailer(last, lines_);
  } else {
    // A file cut short: its last line is a record, whole or cut, and no trailer follows.
    check_record(last, lines_);
    sink_.problem({0, "the file ends without a trailer line"});
  }
}

void RecordReader::too_long() {
  sink_.problem({lines_ + 1, "line longer than " + std::to_string(kLongestLineChecked) +
                                 " characters, which no object file has; the rest of the "
                                 "file is not read"});
  stopped_ = true;
}

void RecordReader::check_record(std::string_view record, std::size_t line) {
  auto problem = [&](std::string message) { sink_.problem({line, std::move(message)}); };
  std::uint16_t sum = 0;
  std::size_t i = 0;
  while (i < record.size()) {
    const char tag = record[i];
    const FieldFormat* format = field_format(tag);
    const auto column = [i] { return std::to_string(i + 1); };
    if (format == nullptr) {
      problem("unknown field tag '" + printable(std::string_view(&record[i], 1)) + "' in column " +
              column());
      return;
    }
    if (i + format->length > record.size()) {
      problem("field '" + std::string(1, tag) + "' cut short in column " + column());
      return;
    }
    const std::string_view body = record.substr(i + 1, format->length - 1);
    if (!all_hex(body.substr(0, format->hex_digits))) {
      problem("field '" + std::string(1, tag) + "' in column " + column() +
              " has a character that is not an upper-case hex digit");
      return;
    }
    if (tag == tags::kChecksum) {
      if (i > kMostBeforeChecksum) {
        problem("record holds " + std::to_string(i) + " characters before its checksum");
      }
      if (checksum_of(add_to_sum(sum, tag)) != hex_word_value(body)) problem("checksum mismatch");
      if (record.substr(i + format->length) != std::string_view(&tags::kEndOfRecord, 1)) {
        problem("no end mark directly after the checksum");
      }
      return;
    }
    if (tag == tags::kEndOfRecord) {
      problem("end mark without a checksum");
      return;
    }
    for (const char c : record.substr(i, format->length)) sum = add_to_sum(sum, c);
    sink_.field({tag, body, line, i + 1});
    i += format->length;
  }
  problem("record without a checksum");
}

void RecordReader::check_trailer(std::string_view text, std::size_t line) {
  // The fields are read at their columns; the line is sound when the fixed texts stand
  // around them as the format puts them.
  if (text.size() >= trailer::kShortestLine) {
    const auto field = [text](std::size_t column) {
      return std::string(text.substr(column, trailer::kFieldWidth));
    };
    const Trailer found{field(trailer::kIdentifierColumn), field(trailer::kDateColumn),
                        field(trailer::kTimeColumn),
                        std::string(text.substr(trailer::kVersionColumn))};
    if (trailer_line(found.program_id, found.date, found.time, found.version) == text) {
      sink_.trailer(found);
      return;
    }
  }
  sink_.problem({line, "malformed trailer line"});
}

}  // namespace kora::objfile
