// The image files: Intel HEX, S-records and raw binary, byte for byte.
#include <gtest/gtest.h>

#include "link_support.h"

namespace kora::link::testing {
namespace {

// The three modules at >100 fill 0100-0110: 8E 01 08 01 0F 01 00 AA 8A 01 0E 0A 12 34 01 02 03.
TEST(LinkImageWriters, EveryFormatOfTheThreeModules) {
  const Files objects = assemble_modules(three_sources());
  struct Case {
    std::string output;
    std::string text;
  };
  const Case cases[] = {
      {"out.hex",
       ":100100008E0108010F0100AA8A010E0A12340102B1\n"
       ":0101100003EB\n"
       ":00000001FF\n"},
      {"out.s19",
       "S00700004D41494ED3\n"
       "S11301008E0108010F0100AA8A010E0A12340102AD\n"
       "S104011003E7\n"
       "S9030000FC\n"},
      {"out.bin",
       std::string("\x8E\x01\x08\x01\x0F\x01\x00\xAA\x8A\x01\x0E\x0A\x12\x34\x01\x02\x03", 17)},
  };
  for (const Case& c : cases) {
    const LinkRun run =
        link(objects, {"--base", ">100", "-o", c.output, "a.mpo", "b.mpo", "c.mpo"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.file(c.output), c.text) << c.output;
    EXPECT_EQ(run.files.files.size(), 4u) << "only the inputs and " << c.output;
  }
}

TEST(LinkImageWriters, RecordsNeverCrossAMultipleOfSixteen) {
  const Files objects =
      assemble_modules({{"m.asm", "       AORG >010C\n       BYTE 1,2,3,4,5,6\n"}});
  EXPECT_EQ(link(objects, {"-o", "m.hex", "m.mpo"}).file("m.hex"),
            ":04010C0001020304E5\n"
            ":020110000506E2\n"
            ":00000001FF\n");
  EXPECT_EQ(link(objects, {"-o", "m.srec", "m.mpo"}).file("m.srec"),
            "S00900004E4F2449445454\n"
            "S107010C01020304E1\n"
            "S10501100506DE\n"
            "S9030000FC\n");
}

TEST(LinkImageWriters, AnEmptyImageHasOnlyItsFrame) {
  const Files objects = assemble_modules({{"e.asm", ""}});
  const LinkRun hex = link(objects, {"-o", "e.hex", "e.mpo"});
  ASSERT_EQ(hex.status, 0) << hex.err;
  EXPECT_EQ(hex.file("e.hex"), ":00000001FF\n");
  EXPECT_EQ(link(objects, {"-o", "e.s19", "e.mpo"}).file("e.s19"),
            "S00900004E4F2449445454\nS9030000FC\n");
  const LinkRun bin = link(objects, {"-o", "e.bin", "e.mpo"});
  ASSERT_EQ(bin.status, 0) << bin.err;
  EXPECT_TRUE(bin.has("e.bin"));
  EXPECT_EQ(bin.file("e.bin"), "");
}

TEST(LinkImageWriters, BinaryGapsTakeTheFillByte) {
  // F000-F003 from o1, F006 from o5; F004 and F005 are gaps.
  const Files objects = assemble_modules({
      {"o1.asm", "       AORG >F000\n       DATA >1111,>2222\n"},
      {"o5.asm", "       AORG >F006\n       BYTE >55\n"},
  });
  struct Case {
    std::vector<std::string> fill;
    std::string bytes;
  };
  const Case cases[] = {
      {{}, "11 11 22 22 FF FF 55"},
      {{"--fill", "0"}, "11 11 22 22 00 00 55"},
      {{"--fill", ">a5"}, "11 11 22 22 A5 A5 55"},
      {{"--fill=90"}, "11 11 22 22 5A 5A 55"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"o5.mpo", "o1.mpo", "-o", "o.bin"};
    args.insert(args.end(), c.fill.begin(), c.fill.end());
    const LinkRun run = link(objects, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(spaced_hex(run.file("o.bin")), c.bytes);
  }
}

TEST(LinkImageWriters, TheFormatComesFromTheOptionBeforeTheExtension) {
  const Files objects = assemble_modules({{"m.asm", "       IDT  'M'\n       BYTE >41\n"}});
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string text;
  };
  // One byte 41 at 0000. The S0 record of the identifier "M": 04 00 00 4D, check AE.
  const Case cases[] = {
      {{"-o", "IMAGE.HEX"}, "IMAGE.HEX", ":0100000041BE\n:00000001FF\n"},
      {{"-o", "image.srec"}, "image.srec", "S00400004DAE\nS104000041BA\nS9030000FC\n"},
      {{"--format", "bin", "-o", "image.hex"}, "image.hex", "A"},
      {{"--format=ihex", "-o", "image"}, "image", ":0100000041BE\n:00000001FF\n"},
      {{"--output", "d.s19/image.bin"}, "d.s19/image.bin", "A"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("m.mpo");
    const LinkRun run = link(objects, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.file(c.output), c.text) << c.output;
  }
}

}  // namespace
}  // namespace kora::link::testing
