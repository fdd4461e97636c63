// Reading object files: records of tagged fields closed by a checksum and an end mark,
// then a trailer line. Shared by the linker and the object tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kora::objfile {

// Characters of a field, its tag included; 0 for a character that is no tag.
int field_length(char tag);

struct Field {
  char tag = 0;
  std::string body;      // the characters after the tag
  std::size_t line = 0;  // line of the record, counted from 1
};

struct Trailer {
  std::string program_id;  // 8 characters as written
  std::string date;        // "Mar05 97"
  std::string time;        // "14:07:09"
  std::string version;     // "PC 4.0"
};

struct Problem {
  std::size_t line = 0;  // 0 when the problem concerns the file as a whole
  std::string message;
};

struct ObjectFile {
  std::vector<Field> fields;  // every field but the checksum and end marks, in file order
  Trailer trailer;
  std::vector<Problem> problems;  // empty when every record and the trailer are sound
};

// Splits and checks every record: field syntax and lengths, hex digits, the checksum, at
// most 73 characters before the checksum, the end mark, the trailer line and its columns.
ObjectFile read_object_file(std::string_view text);

// The 16-bit value of four upper-case hex digits (checked by the reader).
std::uint16_t hex_word(std::string_view digits);

}  // namespace kora::objfile
