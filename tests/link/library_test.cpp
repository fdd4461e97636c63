// Libraries: modules joined with `cat`, of which a link takes those that define a name still
// unresolved, again and again, and leaves the others out unchecked.
#include <gtest/gtest.h>

#include "link_support.h"

namespace kora::link::testing {
namespace {

// main refers to AA; the library holds, in this order, CC (2 bytes), BB (refers to CC),
// AA (refers to BB) and a module that defines MAIN a second time and refers to a name none
// defines: the chain is pulled over three rounds and the last module never.
Files library_objects() {
  Files objects = assemble_modules({
      {"main.asm", "       IDT 'MAIN'\n       REF AA\n       DEF MAIN\nMAIN   CALL @AA\n"},
      {"c.asm", "       IDT 'CMOD'\n       DEF CC\nCC     DATA >CCCC\n"},
      {"b.asm", "       IDT 'BMOD'\n       REF CC\n       DEF BB\nBB     DATA CC\n"},
      {"a.asm", "       IDT 'AMOD'\n       REF BB\n       DEF AA\nAA     DATA BB\n"},
      {"x.asm", "       IDT 'XMOD'\n       REF NOWHER\n       DEF MAIN\nMAIN   DATA NOWHER\n"},
  });
  objects["util.lib"] = objects["c.mpo"] + objects["b.mpo"] + objects["a.mpo"] + objects["x.mpo"];
  return objects;
}

TEST(Library, AChainIsPulledAndTheModuleNoOneNeedsIsLeftOut) {
  const LinkRun run = link(library_objects(), {"--base", ">F000", "-o", "rom.bin", "--map",
                                               "rom.map", "main.mpo", "--library", "util.lib"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // main F000-F002 calls AA at F003; AA holds BB (F005), BB holds CC (F007), CC holds CCCC.
  EXPECT_EQ(spaced_hex(run.file("rom.bin")), "8E F0 03 F0 05 F0 07 CC CC");
  const std::string map = run.file("rom.map");
  EXPECT_NE(map.find("Library modules\n"
                     "  Module          Linked for\n"
                     "  util.lib(AMOD)  AA\n"
                     "  util.lib(BMOD)  BB\n"
                     "  util.lib(CMOD)  CC\n"),
            std::string::npos)
      << map;
  EXPECT_EQ(map.find("XMOD"), std::string::npos) << map;
}

TEST(Library, APulledModuleIsPlacedByItsNameInTheMap) {
  for (const char* name : {"util.lib(BMOD)", "BMOD"}) {
    const LinkRun run = link(library_objects(),
                             {"-o", "rom.bin", "--map", "rom.map", "--place",
                              std::string(name) + "=>0100", "main.mpo", "--library", "util.lib"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.file("rom.map").find("  *default*  0100   0101  address  util.lib(BMOD)\n"),
              std::string::npos)
        << name << "\n"
        << run.file("rom.map");
  }
}

TEST(Library, NoModuleIsPulledForANameAlreadyDefined) {
  // main.mpo and a.mpo, b.mpo on the command line leave only CC to the library.
  const LinkRun run = link(library_objects(), {"-o", "rom.bin", "--map", "rom.map", "main.mpo",
                                               "a.mpo", "b.mpo", "--library", "util.lib"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string map = run.file("rom.map");
  EXPECT_NE(map.find("  util.lib(CMOD)  CC\n\nRegions"), std::string::npos) << map;
  EXPECT_EQ(map.find("(AMOD)"), std::string::npos) << map;
}

TEST(Library, AFileThatIsNoLibraryIsAnErrorWithItsLine) {
  Files objects = library_objects();
  objects["notes.lib"] = objects["c.mpo"] + "these are notes\n" + objects["b.mpo"];
  const LinkRun run =
      link(objects, {"-o", "rom.bin", "main.mpo", "--library", "notes.lib", "--library", "none"});
  EXPECT_EQ(run.status, 1);
  const std::size_t line = 1 + std::count(objects["c.mpo"].begin(), objects["c.mpo"].end(), '\n');
  // A module of a file of several is named in each message.
  EXPECT_EQ(run.err, "notes.lib(BMOD):" + std::to_string(line) +
                         ": error: unknown field tag 't' in column 1\n"
                         "none: error: cannot open: No such file or directory\n");
  EXPECT_FALSE(run.has("rom.bin"));
}

}  // namespace
}  // namespace kora::link::testing
