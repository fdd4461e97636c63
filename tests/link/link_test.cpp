// Placement, the global symbol table and the loading of the image, shown on modules that
// the assembler made.
#include <gtest/gtest.h>

#include "link_support.h"

namespace kora::link::testing {
namespace {

TEST(Link, ThreeModulesResolveEachOthersReferencesAtTheBase) {
  const Files objects = assemble_modules(three_sources());
  struct Case {
    std::vector<std::string> base_args;
    std::string bytes;
  };
  // a at base, b at base + 7, c at base + 0C: SUB = b + 1, TABLE = c + 2.
  const Case cases[] = {
      {{}, "8E 00 08 00 0F 00 00 AA 8A 00 0E 0A 12 34 01 02 03"},
      {{"--base", ">100"}, "8E 01 08 01 0F 01 00 AA 8A 01 0E 0A 12 34 01 02 03"},
      {{"--base=0x100"}, "8E 01 08 01 0F 01 00 AA 8A 01 0E 0A 12 34 01 02 03"},
      {{"--base", "4096"}, "8E 10 08 10 0F 10 00 AA 8A 10 0E 0A 12 34 01 02 03"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-o", "out.bin", "a.mpo", "b.mpo", "c.mpo"};
    args.insert(args.end(), c.base_args.begin(), c.base_args.end());
    const LinkRun run = link(objects, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(spaced_hex(run.file("out.bin")), c.bytes) << ::testing::PrintToString(c.base_args);
  }
}

TEST(Link, CommandLineOrderDecidesThePlacement) {
  // c first: c 0000-0004 (TABLE = 0002), then b 0005-0009 (SUB = 0006), then a 000A-0010.
  const LinkRun run =
      link(assemble_modules(three_sources()), {"c.mpo", "b.mpo", "a.mpo", "-o", "out.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(spaced_hex(run.file("out.bin")), "12 34 01 02 03 AA 8A 00 02 0A 8E 00 06 00 03 00 0A");
}

TEST(Link, AbsoluteSectionsStayWhereTheyAre) {
  // HERE and the bytes 11 and 33 are relocatable (33 after RORG continues the section at 1);
  // ABS and the byte 22 are absolute at 0200.
  const Files objects = assemble_modules({{"m.asm",
                                           "       IDT  'MIXED'\n"
                                           "       DEF  HERE,ABS\n"
                                           "HERE   BYTE >11\n"
                                           "       AORG >0200\n"
                                           "ABS    BYTE >22\n"
                                           "       RORG\n"
                                           "       BYTE >33\n"}});
  struct Case {
    std::string base;
    std::string hex;
    std::string symbols;  // the map's symbols by name
  };
  const Case cases[] = {
      {"0",
       ":020000001133BA\n"
       ":0102000022DB\n"
       ":00000001FF\n",
       "  ABS     0200   DEF abs   m.mpo\n"
       "  HERE    0000   DEF rel   m.mpo\n"},
      {">1000",
       ":0102000022DB\n"
       ":021000001133AA\n"
       ":00000001FF\n",
       "  ABS     0200   DEF abs   m.mpo\n"
       "  HERE    1000   DEF rel   m.mpo\n"},
  };
  for (const Case& c : cases) {
    const LinkRun run = link(objects, {"--base", c.base, "-o", "m.hex", "--map", "m.map", "m.mpo"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.file("m.hex"), c.hex) << c.base;
    EXPECT_NE(run.file("m.map").find("  Name    Value  Kind      Module\n" + c.symbols),
              std::string::npos)
        << run.file("m.map");
  }
}

TEST(Link, SecondaryDefinitionsYieldToDefinitionsAndToEarlierModules) {
  // u refers to X; p defines X at its offset 1; s1 and s2 define it as secondary at their
  // offset 0; sa as the absolute secondary 1234. u is 2 bytes at 0000, the others follow.
  const Files objects = assemble_modules({
      {"u.asm", "       REF  X\n       DATA X\n"},
      {"p.asm", "       DEF  X\n       BYTE 0\nX      BYTE >50\n"},
      {"s1.asm", "       SDEF X\nX      BYTE >51\n"},
      {"s2.asm", "       SDEF X\nX      BYTE >52\n"},
      {"sa.asm", "       SDEF X\nX      EQU  >1234\n"},
  });
  struct Case {
    std::vector<std::string> modules;
    std::string x;  // the word DATA X became
    std::string line;
  };
  const Case cases[] = {
      {{"s1.mpo", "p.mpo"}, "00 04", "  X       0004   DEF rel   p.mpo\n"},
      {{"p.mpo", "s1.mpo"}, "00 03", "  X       0003   DEF rel   p.mpo\n"},
      {{"s1.mpo", "s2.mpo"}, "00 02", "  X       0002   SDEF rel  s1.mpo\n"},
      {{"s2.mpo", "s1.mpo"}, "00 02", "  X       0002   SDEF rel  s2.mpo\n"},
      {{"sa.mpo"}, "12 34", "  X       1234   SDEF abs  sa.mpo\n"},
      {{"sa.mpo", "s1.mpo"}, "12 34", "  X       1234   SDEF abs  sa.mpo\n"},
      {{"s2.mpo", "sa.mpo", "p.mpo"}, "00 04", "  X       0004   DEF rel   p.mpo\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-o", "x.bin", "--map", "x.map", "u.mpo"};
    args.insert(args.end(), c.modules.begin(), c.modules.end());
    const LinkRun run = link(objects, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(spaced_hex(run.file("x.bin").substr(0, 2)), c.x)
        << ::testing::PrintToString(c.modules);
    EXPECT_NE(run.file("x.map").find(c.line), std::string::npos) << run.file("x.map");
  }
}

TEST(Link, AbsoluteAddressesWrapAndRelocatableSectionsEndByFFFF) {
  // Absolute data running over FFFF go on at 0000. A relocatable section may end at FFFF
  // (running past it is an error), and an empty one may follow it there.
  const Files objects = assemble_modules({
      {"w.asm", "       AORG >FFFE\n       DATA >AABB,>CCDD\n"},
      {"r.asm", "       DEF  HERE\n       BYTE 1,2\nHERE   DATA HERE\n"},
      {"v.asm", "       AORG >0010\n       BYTE 9\n"},
  });
  const LinkRun absolute = link(objects, {"-o", "w.hex", "w.mpo"});
  ASSERT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_EQ(absolute.file("w.hex"), ":02000000CCDD55\n:02FFFE00AABB9C\n:00000001FF\n");

  // r at FFFC: 01 at FFFC, 02 at FFFD, HERE = FFFE and its word there.
  const LinkRun relocatable = link(objects, {"--base", ">FFFC", "-o", "r.hex", "r.mpo", "v.mpo"});
  ASSERT_EQ(relocatable.status, 0) << relocatable.err;
  EXPECT_EQ(relocatable.file("r.hex"), ":0100100009E6\n:04FFFC000102FFFE01\n:00000001FF\n");
}

TEST(Link, OverlapAllowedLetsTheLaterWriteWinWithAWarning) {
  const Files objects = assemble_modules({
      {"o1.asm", "       AORG >F000\n       DATA >1111,>2222\n"},
      {"o2.asm", "       AORG >F002\n       DATA >3333\n"},
  });
  const LinkRun run = link(objects, {"--allow-overlap", "-o", "o.bin", "o1.mpo", "o2.mpo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "o2.mpo:1: warning: bytes at F002-F003 of o1.mpo:1 overwritten\n");
  EXPECT_EQ(spaced_hex(run.file("o.bin")), "11 11 33 33");

  const LinkRun reversed = link(objects, {"--allow-overlap", "-o", "o.bin", "o2.mpo", "o1.mpo"});
  EXPECT_EQ(reversed.status, 0);
  EXPECT_EQ(reversed.err, "o1.mpo:1: warning: bytes at F002-F003 of o2.mpo:1 overwritten\n");
  EXPECT_EQ(spaced_hex(reversed.file("o.bin")), "11 11 22 22");
}

TEST(Link, DataBeforeAnyLoadAddressGoToTheModulesBase) {
  // Built by hand: the assembler always writes a load address before its data.
  const Files objects = {
      {"h.mpo", record("K0002HAND    B4142") + trailer("HAND    ")},
  };
  const LinkRun run = link(objects, {"--base", ">20", "-o", "h.bin", "h.mpo"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(spaced_hex(run.file("h.bin")), "41 42");
  EXPECT_EQ(link(objects, {"--base", ">20", "-o", "h.hex", "h.mpo"}).file("h.hex"),
            ":0200200041425B\n:00000001FF\n");
}

}  // namespace
}  // namespace kora::link::testing
