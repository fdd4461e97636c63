// The object format's one definition against the manual page that describes it to the user:
// the fields with their lengths, the record limits, the checksum rule and the trailer's
// columns, so that neither changes without the other.
#include "objfile/format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/program_run.h"

namespace kora::objfile {
namespace {

std::string manual_page() {
  return kora::testing::read_disk_file(std::string(KORA_SOURCE_DIR) + "/man/kora-mpo.5");
}

// The page's text with its line breaks as blanks, for phrases that run over two lines.
std::string running_text(std::string page) {
  for (char& c : page) {
    if (c == '\n') c = ' ';
  }
  return page;
}

// The fields as the page lists them: the tag of each ".BI X" or ".B X" entry with the length
// its description gives ("Program header, 13: ...").
std::vector<std::pair<char, std::size_t>> listed_fields(const std::string& page) {
  const std::size_t start = page.find(".SS Records and fields");
  const std::size_t end = page.find(".SS Checksum");
  std::istringstream lines(page.substr(start, end - start));
  const std::regex entry(R"(^\.BI? (\S)( .*)?$)");
  const std::regex description(R"(^[^,]*\([^)]*\), (\d+)[:.].*|^[^,(]*, (\d+)[:.].*)");
  std::vector<std::pair<char, std::size_t>> fields;
  std::string line;
  std::string previous;
  while (std::getline(lines, line)) {
    std::smatch tag;
    std::smatch length;
    if (std::regex_match(previous, tag, entry) && std::regex_match(line, length, description)) {
      const std::string digits = length[1].matched ? length[1].str() : length[2].str();
      fields.emplace_back(tag[1].str()[0], std::stoul(digits));
    }
    previous = line;
  }
  return fields;
}

TEST(ObjectFormat, FieldsAsTheManualPageListsThem) {
  std::vector<std::pair<char, std::size_t>> defined;
  for (const FieldFormat& field : kFields) defined.emplace_back(field.tag, field.length);
  EXPECT_EQ(listed_fields(manual_page()), defined);
  for (const FieldFormat& field : kFields) {
    EXPECT_EQ(field_format(field.tag), &field);
    EXPECT_EQ(field_length(field.tag), field.length);
    EXPECT_LT(field.hex_digits, field.length);
  }
  EXPECT_EQ(field_format(':'), nullptr);
  EXPECT_EQ(field_length('D'), 0u);
}

TEST(ObjectFormat, RecordLimitsAndChecksumAsTheManualPageStatesThem) {
  const std::string page = running_text(manual_page());
  EXPECT_NE(page.find("is at most " + std::to_string(kRecordLimit) + " characters"),
            std::string::npos);
  EXPECT_NE(page.find("holds at most " + std::to_string(kMostBeforeChecksum) + " characters"),
            std::string::npos);
  EXPECT_NE(page.find("a record line at most " + std::to_string(kLongestRecord) + " characters"),
            std::string::npos);
  // The page's example: the codes of "K0003DEMO    A0000B0102*037" add up to 057D, and the
  // checksum is FA83.
  std::uint16_t sum = 0;
  for (const char c : std::string_view("K0003DEMO    A0000B0102*037")) sum = add_to_sum(sum, c);
  EXPECT_EQ(sum, 0x057D);
  EXPECT_EQ(checksum_of(sum), 0xFA83);
}

TEST(ObjectFormat, TrailerColumnsAsTheManualPageStatesThem) {
  const std::string page = running_text(manual_page());
  // Columns as the page counts them, from 1.
  const auto columns = [](std::size_t from, std::size_t width) {
    return "columns " + std::to_string(from + 1) + " to " + std::to_string(from + width);
  };
  namespace t = trailer;
  const std::size_t program = t::kTimeColumn + t::kFieldWidth;
  for (const std::string& phrase :
       {"identifier as IDT wrote it (case kept, " + std::to_string(t::kFieldWidth) +
            " characters) in " + columns(t::kIdentifierColumn, t::kFieldWidth),
        "the date in " + columns(t::kDateColumn, t::kFieldWidth),
        "the time in " + columns(t::kTimeColumn, t::kFieldWidth),
        "KORA in " + columns(program + t::kBeforeVersion.find("KORA"), 4),
        "VERSION in " + columns(program + t::kBeforeVersion.find("VERSION"), 7),
        "the version in " + columns(t::kVersionColumn, t::kVersionWidth)}) {
    EXPECT_NE(page.find(phrase), std::string::npos) << phrase;
  }
  const std::string line = trailer_line("DEMO    ", "Mar05 97", "14:07:09", "PC 4.0");
  EXPECT_EQ(line, ":      DEMO      Mar05 97  14:07:09    KORA       VERSION PC 4.0");
  EXPECT_NE(manual_page().find(line + "\n"), std::string::npos);
  EXPECT_EQ(line.size(), t::kShortestLine);
}

}  // namespace
}  // namespace kora::objfile
