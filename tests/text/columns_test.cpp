// Fixed-width columns of the linker's and the object tools' texts.
#include "text/columns.h"

#include <gtest/gtest.h>

namespace kora {
namespace {

TEST(Columns, PaddedAndUnpadded) {
  EXPECT_EQ(padded("AB", 6), "AB    ");
  EXPECT_EQ(padded("ABCDEFGH", 6), "ABCDEFGH");
  EXPECT_EQ(padded("", 2), "  ");
  EXPECT_EQ(right_aligned("42%", 5), "  42%");
  EXPECT_EQ(right_aligned("123456", 5), "123456");
  EXPECT_EQ(without_padding("AB  C   "), "AB  C");
  EXPECT_EQ(without_padding("      "), "");
  EXPECT_EQ(without_padding(" X"), " X");
}

}  // namespace
}  // namespace kora
