#include "objfile/object_file.h"

namespace kora::objfile {
namespace {

constexpr std::size_t kMaxRecordBody = 73;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool all_hex(std::string_view text) {
  for (const char c : text) {
    if (!is_hex_digit(c)) return false;
  }
  return true;
}

unsigned digit_value(char c) {
  return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'A' + 10);
}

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

void check_record(std::string_view record, std::size_t line, ObjectFile& file) {
  auto problem = [&](std::string message) { file.problems.push_back({line, std::move(message)}); };
  std::uint16_t sum = 0;
  std::size_t i = 0;
  while (i < record.size()) {
    const char tag = record[i];
    const int length = field_length(tag);
    if (length == 0) {
      problem("unknown field tag '" + std::string(1, tag) + "' in column " + std::to_string(i + 1));
      return;
    }
    if (i + static_cast<std::size_t>(length) > record.size()) {
      problem("field '" + std::string(1, tag) + "' cut short in column " + std::to_string(i + 1));
      return;
    }
    const std::string_view body = record.substr(i + 1, static_cast<std::size_t>(length - 1));
    if (!all_hex(body.substr(0, hex_prefix_length(tag, body.size())))) {
      problem("field '" + std::string(1, tag) + "' in column " + std::to_string(i + 1) +
              " has a character that is not an upper-case hex digit");
      return;
    }
    if (tag == '7') {
      if (i > kMaxRecordBody) {
        problem("record holds " + std::to_string(i) + " characters before its checksum");
      }
      sum = static_cast<std::uint16_t>(sum + '7');
      if (static_cast<std::uint16_t>(sum + hex_word(body)) != 0) problem("checksum mismatch");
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
    if (tag == 'K' && !file.fields.empty()) problem("a second program header");
    file.fields.push_back({tag, std::string(body), line});
    i += static_cast<std::size_t>(length);
  }
  problem("record without a checksum");
}

void check_trailer(std::string_view text, std::size_t line, ObjectFile& file) {
  // ":      IDENTIFY  Mar05 97  14:07:09    KORA       VERSION PC 4.0"
  const bool sound = text.size() >= 64 && text.substr(0, 7) == ":      " &&
                     text.substr(15, 2) == "  " && text.substr(25, 2) == "  " &&
                     text.substr(35, 4) == "    " && text.substr(39, 4) == "KORA" &&
                     text.substr(43, 7) == "       " && text.substr(50, 8) == "VERSION ";
  if (!sound) {
    file.problems.push_back({line, "malformed trailer line"});
    return;
  }
  file.trailer = {std::string(text.substr(7, 8)), std::string(text.substr(17, 8)),
                  std::string(text.substr(27, 8)), std::string(text.substr(58))};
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

std::uint16_t hex_word(std::string_view digits) {
  std::uint16_t value = 0;
  for (const char c : digits.substr(0, 4))
    value = static_cast<std::uint16_t>(value * 16 + digit_value(c));
  return value;
}

ObjectFile read_object_file(std::string_view text) {
  ObjectFile file;
  // A data field takes at least 3 of a record's characters: room for all of them at once.
  file.fields.reserve(text.size() / 3);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty()) {
    file.problems.push_back({0, "empty file"});
    return file;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) check_record(lines[i], i + 1, file);
  if (lines.back().substr(0, 1) == ":") {
    check_trailer(lines.back(), lines.size(), file);
  } else {
    // A file cut short: its last line is a record, whole or cut, and no trailer follows.
    check_record(lines.back(), lines.size(), file);
    file.problems.push_back({0, "the file ends without a trailer line"});
  }
  if (file.fields.empty() || file.fields.front().tag != 'K') {
    file.problems.push_back({1, "the first field is not the program header"});
  }
  return file;
}

}  // namespace kora::objfile
