// Hexadecimal digits as every program writes and reads them.
#include "text/hex.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

TEST(Hex, FixedDigitsUpperCase) {
  char buffer[6] = "-----";
  EXPECT_EQ(put_hex_word(buffer, 0xBEEF), buffer + 4);
  EXPECT_EQ(std::string(buffer), "BEEF-");
  EXPECT_EQ(put_hex_byte(buffer, 0x1A5), buffer + 2);
  EXPECT_EQ(std::string(buffer), "A5EF-");
  EXPECT_EQ(hex_byte(0x1FF), "FF");
  EXPECT_EQ(hex_word(0x0A), "000A");
  EXPECT_EQ(hex_word(0x12345), "2345");
  std::string text = ">";
  append_hex(text, 0x10005, 5);
  EXPECT_EQ(text, ">10005");
}

TEST(Hex, DigitsParsedWhole) {
  EXPECT_EQ(parse_digits<unsigned>("F00d", 16), 0xF00Du);
  EXPECT_EQ(parse_digits<unsigned>("0099", 10), 99u);
  EXPECT_EQ(parse_digits<std::uint8_t>("FF", 16), 0xFF);
  // Too big for the type, empty, signed, or not digits to the end.
  EXPECT_EQ(parse_digits<std::uint8_t>("100", 16), std::nullopt);
  EXPECT_EQ(parse_digits<unsigned>("", 16), std::nullopt);
  EXPECT_EQ(parse_digits<unsigned>("-1", 10), std::nullopt);
  EXPECT_EQ(parse_digits<unsigned>("+1", 10), std::nullopt);
  EXPECT_EQ(parse_digits<unsigned>("12 ", 10), std::nullopt);
  EXPECT_EQ(parse_digits<unsigned>("1A", 10), std::nullopt);
  for (const char c : std::string_view("09AF")) EXPECT_TRUE(is_upper_hex_digit(c)) << c;
  for (const char c : std::string_view("/:@Gaf ")) EXPECT_FALSE(is_upper_hex_digit(c)) << c;
  // The digits of an object file's field: the first four, or all of fewer.
  EXPECT_EQ(hex_word_value("BEEF0001"), 0xBEEF);
  EXPECT_EQ(hex_word_value("1F"), 0x1F);
}

}  // namespace
}  // namespace kora
