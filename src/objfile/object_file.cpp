#include "objfile/object_file.h"

#include <algorithm>

#include "objfile/printable.h"
#include "text/hex.h"

namespace kora::objfile {
namespace {

constexpr std::size_t kMaxRecordBody = 73;

bool all_hex(std::string_view text) { return std::ranges::all_of(text, is_upper_hex_digit); }

// Characters after the tag that are hex digits: all but the six of a symbol name and the
// eight of the program identifier.
std::size_t hex_prefix_length(char tag, std::size_t body_length) {
  switch (tag) {
    case 'K':
    case '4':
    case '5':
    case '6':
    case '(':
    case ')': return 4;
    default: return body_length;
  }
}

std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

int field_length(char tag) {
  switch (tag) {
    case 'K': return 13;
    case '4':
    case '5':
    case '6':
    case '(':
    case ')': return 11;
    case '9':
    case 'A':
    case 'B':
    case 'C':
    case '7': return 5;
    case 'E': return 9;
    case '*': return 3;
    case 'F': return 1;
    default: return 0;
  }
}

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
  if (last.substr(0, 1) == ":") {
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
    const int length = field_length(tag);
    const auto column = [i] { return std::to_string(i + 1); };
    if (length == 0) {
      problem("unknown field tag '" + printable(std::string_view(&record[i], 1)) + "' in column " +
              column());
      return;
    }
    if (i + static_cast<std::size_t>(length) > record.size()) {
      problem("field '" + std::string(1, tag) + "' cut short in column " + column());
      return;
    }
    const std::string_view body = record.substr(i + 1, static_cast<std::size_t>(length - 1));
    if (!all_hex(body.substr(0, hex_prefix_length(tag, body.size())))) {
      problem("field '" + std::string(1, tag) + "' in column " + column() +
              " has a character that is not an upper-case hex digit");
      return;
    }
    if (tag == '7') {
      if (i > kMaxRecordBody) {
        problem("record holds " + std::to_string(i) + " characters before its checksum");
      }
      sum = static_cast<std::uint16_t>(sum + '7');
      if (static_cast<std::uint16_t>(sum + hex_word_value(body)) != 0) problem("checksum mismatch");
      if (record.substr(i + 5) != "F") problem("no end mark directly after the checksum");
      return;
    }
    if (tag == 'F') {
      problem("end mark without a checksum");
      return;
    }
    for (const char c : record.substr(i, static_cast<std::size_t>(length))) {
      sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
    }
    sink_.field({tag, body, line, i + 1});
    i += static_cast<std::size_t>(length);
  }
  problem("record without a checksum");
}

void RecordReader::check_trailer(std::string_view text, std::size_t line) {
  // ":      IDENTIFY  Mar05 97  14:07:09    KORA       VERSION PC 4.0"
  const bool sound = text.size() >= 64 && text.substr(0, 7) == ":      " &&
                     text.substr(15, 2) == "  " && text.substr(25, 2) == "  " &&
                     text.substr(35, 4) == "    " && text.substr(39, 4) == "KORA" &&
                     text.substr(43, 7) == "       " && text.substr(50, 8) == "VERSION ";
  if (!sound) {
    sink_.problem({line, "malformed trailer line"});
    return;
  }
  sink_.trailer({std::string(text.substr(7, 8)), std::string(text.substr(17, 8)),
                 std::string(text.substr(27, 8)), std::string(text.substr(58))});
}

}  // namespace kora::objfile
