// The link map: modules, symbols by name and by address, occupied ranges.
#include <gtest/gtest.h>

#include "link_support.h"

namespace kora::link::testing {
namespace {

Files four_modules() {
  Files sources = three_sources();
  sources["d.asm"] =
      "       IDT  'VECTORS'\n"
      "       REF  START\n"
      "       DEF  RESET\n"
      "       AORG >FFFE\n"
      "RESET  DATA START\n";
  return assemble_modules(sources);
}

TEST(LinkMapFile, ListsModulesSymbolsAndOccupiedRanges) {
  const LinkRun run = link(four_modules(), {"--base", ">100", "--map", "out.map", "-o", "out.hex",
                                            "a.mpo", "b.mpo", "c.mpo", "d.mpo"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("out.map"),
            "KORA link map\n"
            "\n"
            "Modules\n"
            "  File   Identifier  Base  Size  Assembled\n"
            "  a.mpo  MAIN        0100  0007  Mar05 97  14:07:09\n"
            "  b.mpo  SUBS        0107  0005  Mar05 97  14:07:09\n"
            "  c.mpo  TABLES      010C  0005  Mar05 97  14:07:09\n"
            "  d.mpo  VECTORS     0111  0000  Mar05 97  14:07:09\n"
            "\n"
            // 0100-0110 taken by sections, FFFE-FFFF written: 19 of FF00 (65280) bytes.
            "Regions\n"
            "  Name       Start  End    Used   Free  Used%\n"
            "  *default*  0100   FFFF     19  65261     0%\n"
            "\n"
            "Placement\n"
            "  Region     Start  End   By       Module\n"
            "  *default*  0100   0106  order    a.mpo\n"
            "  *default*  0107   010B  order    b.mpo\n"
            "  *default*  010C   0110  order    c.mpo\n"
            "  *default*  0111   -     order    d.mpo\n"
            "\n"
            "Symbols by name\n"
            "  Name    Value  Kind      Module\n"
            "  RESET   FFFE   DEF abs   d.mpo\n"
            "  SIZE    0003   SDEF abs  c.mpo\n"
            "  START   0100   DEF rel   a.mpo\n"
            "  SUB     0108   DEF rel   b.mpo\n"
            "  TABLE   010E   DEF rel   c.mpo\n"
            "\n"
            "Symbols by address\n"
            "  Value  Name    Kind      Module\n"
            "  0003   SIZE    SDEF abs  c.mpo\n"
            "  0100   START   DEF rel   a.mpo\n"
            "  0108   SUB     DEF rel   b.mpo\n"
            "  010E   TABLE   DEF rel   c.mpo\n"
            "  FFFE   RESET   DEF abs   d.mpo\n"
            "\n"
            "Occupied addresses\n"
            "  0100-0106  a.mpo\n"
            "  0107-010B  b.mpo\n"
            "  010C-0110  c.mpo\n"
            "  FFFE-FFFF  d.mpo\n");
  // The vector holds START.
  EXPECT_NE(run.file("out.hex").find(":02FFFE000100"), std::string::npos) << run.file("out.hex");
}

TEST(LinkMapFile, RegionsShowWhatTheyHoldAndHowEachSectionWasPlaced) {
  const LinkRun run =
      link(four_modules(), {"--region", "ROM=>F000->F0FF", "--region", "VEC=>FFFE->FFFF", "--place",
                            "b.mpo=>F080", "--place", "c.mpo=ROM", "--map", "out.map", "-o",
                            "out.hex", "a.mpo", "b.mpo", "c.mpo", "d.mpo"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = run.file("out.map");
  const std::size_t start = map.find("Regions\n");
  // ROM: 17 of 256 bytes, 6.6 %; VEC: the reset vector fills it.
  EXPECT_EQ(map.substr(start, map.find("Symbols by name") - start),
            "Regions\n"
            "  Name    Start  End    Used   Free  Used%\n"
            "  ROM     F000   F0FF     17    239     6%\n"
            "  VEC     FFFE   FFFF      2      0   100%\n"
            "\n"
            "Placement\n"
            "  Region  Start  End   By       Module\n"
            "  ROM     F000   F006  order    a.mpo\n"
            "  ROM     F007   F00B  region   c.mpo\n"
            "  ROM     F00C   -     order    d.mpo\n"
            "  ROM     F080   F084  address  b.mpo\n"
            "\n");
}

TEST(LinkMapFile, ColumnsWidenForLongPathsAndEmptyListsSaySo) {
  Files objects = assemble_modules({{"e.asm", ""}});
  objects["objects/empty.mpo"] = objects["e.mpo"];
  const LinkRun run =
      link(objects, {"--map", "e.map", "-o", "e.bin", "e.mpo", "objects/empty.mpo"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("e.map"),
            "KORA link map\n"
            "\n"
            "Modules\n"
            "  File               Identifier  Base  Size  Assembled\n"
            "  e.mpo              NO$IDT      0000  0000  Mar05 97  14:07:09\n"
            "  objects/empty.mpo  NO$IDT      0000  0000  Mar05 97  14:07:09\n"
            "\n"
            "Regions\n"
            "  Name       Start  End    Used   Free  Used%\n"
            "  *default*  0000   FFFF      0  65536     0%\n"
            "\n"
            "Placement\n"
            "  Region     Start  End   By       Module\n"
            "  *default*  0000   -     order    e.mpo\n"
            "  *default*  0000   -     order    objects/empty.mpo\n"
            "\n"
            "Symbols by name\n"
            "  Name    Value  Kind      Module\n"
            "  (none)\n"
            "\n"
            "Symbols by address\n"
            "  Value  Name    Kind      Module\n"
            "  (none)\n"
            "\n"
            "Occupied addresses\n"
            "  (none)\n");
}

}  // namespace
}  // namespace kora::link::testing
