// The object file's format, once for everything that writes, reads or checks it: the tag and
// the length of every field, the limits of a record, the checksum rule and the columns of
// the trailer line. man/kora-mpo.5 describes the same format for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kora::objfile {

// The first character of every field.
namespace tags {
inline constexpr char kProgramHeader = 'K';
inline constexpr char kReference = '4';
inline constexpr char kRelocatableDefinition = '5';
inline constexpr char kAbsoluteDefinition = '6';
inline constexpr char kRelocatableSecondary = '(';
inline constexpr char kAbsoluteSecondary = ')';
inline constexpr char kAbsoluteLoadAddress = '9';
inline constexpr char kRelocatableLoadAddress = 'A';
inline constexpr char kAbsoluteWord = 'B';
inline constexpr char kRelocatableWord = 'C';
inline constexpr char kExternalWord = 'E';
inline constexpr char kByte = '*';
inline constexpr char kChecksum = '7';
inline constexpr char kEndOfRecord = 'F';
}  // namespace tags

// Numbers are upper-case hex digits, high digit first: four for a word, two for a byte.
inline constexpr std::size_t kWordDigits = 4;
inline constexpr std::size_t kByteDigits = 2;
// A REF or DEF field's name and the program header's identifier, filled with blanks.
inline constexpr std::size_t kNameLength = 6;
inline constexpr std::size_t kIdentifierLength = 8;

struct FieldFormat {
  char tag;
  std::size_t length;      // with the tag
  std::size_t hex_digits;  // the characters after the tag that are hex digits, from the first
};

// Every field, in the order the object tools count them; the checksum and the end mark,
// which close a record, last.
inline constexpr FieldFormat kFields[] = {
    {tags::kProgramHeader, 1 + kWordDigits + kIdentifierLength, kWordDigits},
    {tags::kReference, 1 + kWordDigits + kNameLength, kWordDigits},
    {tags::kRelocatableDefinition, 1 + kWordDigits + kNameLength, kWordDigits},
    {tags::kAbsoluteDefinition, 1 + kWordDigits + kNameLength, kWordDigits},
    {tags::kRelocatableSecondary, 1 + kWordDigits + kNameLength, kWordDigits},
    {tags::kAbsoluteSecondary, 1 + kWordDigits + kNameLength, kWordDigits},
    {tags::kAbsoluteLoadAddress, 1 + kWordDigits, kWordDigits},
    {tags::kRelocatableLoadAddress, 1 + kWordDigits, kWordDigits},
    {tags::kAbsoluteWord, 1 + kWordDigits, kWordDigits},
    {tags::kRelocatableWord, 1 + kWordDigits, kWordDigits},
    // The REF number of the external, then the offset added to its address.
    {tags::kExternalWord, 1 + 2 * kWordDigits, 2 * kWordDigits},
    {tags::kByte, 1 + kByteDigits, kByteDigits},
    {tags::kChecksum, 1 + kWordDigits, kWordDigits},
    {tags::kEndOfRecord, 1, 0},
};

// The format of the field of that tag; null for a character that is no tag.
constexpr const FieldFormat* field_format(char tag) {
  for (const FieldFormat& field : kFields) {
    if (field.tag == tag) return &field;
  }
  return nullptr;
}

// Characters of the field of that tag, the tag included; 0 for a character that is no tag.
constexpr std::size_t field_length(char tag) {
  for (const FieldFormat& field : kFields) {
    if (field.tag == tag) return field.length;
  }
  return 0;
}

// The REF and DEF fields: a word, then a name.
constexpr bool declares_name(char tag) {
  return tag == tags::kReference || tag == tags::kRelocatableDefinition ||
         tag == tags::kAbsoluteDefinition || tag == tags::kRelocatableSecondary ||
         tag == tags::kAbsoluteSecondary;
}

// A field goes into the current record only when the record's length with it is at most
// kRecordLimit; otherwise the record is closed first. A held byte that is written just before
// another field is appended without that test, so a record holds at most
// kMostBeforeChecksum characters before its checksum, and a record line at most
// kLongestRecord before its line end.
inline constexpr std::size_t kRecordLimit = 70;
inline constexpr std::size_t kMostBeforeChecksum = kRecordLimit + field_length(tags::kByte);
inline constexpr std::size_t kLongestRecord =
    kMostBeforeChecksum + field_length(tags::kChecksum) + field_length(tags::kEndOfRecord);

// The checksum is the two's complement, modulo 65536, of the sum of the character codes of
// the record from its first character up to and including the checksum's tag; the sum with
// the checksum added is 0 in a sound record.
constexpr std::uint16_t add_to_sum(std::uint16_t sum, char c) {
  return static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
}
constexpr std::uint16_t checksum_of(std::uint16_t sum) { return static_cast<std::uint16_t>(-sum); }

// The trailer line after the last record, which is not a record and has no checksum:
//   ":      DEMO      Mar05 97  14:07:09    KORA       VERSION PC 4.0"
// the identifier as IDT wrote it, the date, the time (8 characters each) and the version
// (6 characters, to the end of the line) between fixed texts.
namespace trailer {
inline constexpr std::string_view kStart = ":      ";
inline constexpr std::string_view kGap = "  ";
inline constexpr std::string_view kBeforeVersion = "    KORA       VERSION ";
inline constexpr std::size_t kFieldWidth = 8;
inline constexpr std::size_t kVersionWidth = 6;
// Columns, counted from 0.
inline constexpr std::size_t kIdentifierColumn = kStart.size();
inline constexpr std::size_t kDateColumn = kIdentifierColumn + kFieldWidth + kGap.size();
inline constexpr std::size_t kTimeColumn = kDateColumn + kFieldWidth + kGap.size();
inline constexpr std::size_t kVersionColumn = kTimeColumn + kFieldWidth + kBeforeVersion.size();
inline constexpr std::size_t kShortestLine = kVersionColumn + kVersionWidth;
}  // namespace trailer

// The trailer line of these fields, without its line end.
inline std::string trailer_line(std::string_view identifier, std::string_view date,
                                std::string_view time, std::string_view version) {
  std::string line(trailer::kStart);
  line += identifier;
  line += trailer::kGap;
  line += date;
  line += trailer::kGap;
  line += time;
  line += trailer::kBeforeVersion;
  line += version;
  return line;
}

}  // namespace kora::objfile
