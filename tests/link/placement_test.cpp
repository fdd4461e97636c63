// Placement into memory regions: in command-line order, by --place at an address or into a
// region, around the sections put at an address, and the errors of a layout that does not
// hold.
#include <gtest/gtest.h>

#include "link/options.h"
#include "link_support.h"

namespace kora::link::testing {
namespace {

// a (MAIN, 7 bytes), b (SUBS, 5), c (TABLES, 5) and d (VECTORS: no relocatable section, the
// word at FFFE-FFFF).
Files four_modules() {
  Files sources = three_sources();
  sources["d.asm"] =
      "       IDT  'VECTORS'\n"
      "       REF  START\n"
      "       AORG >FFFE\n"
      "       DATA START\n";
  Files objects = assemble_modules(sources);
  objects["lib/b.mpo"] = objects["b.mpo"];
  return objects;
}

// Each module's base as the map shows it: "a.mpo F000, b.mpo F007".
std::string bases(const std::string& map) {
  std::string result;
  const std::size_t table = map.find("Modules\n");
  const std::size_t end = map.find("\n\n", table);
  std::size_t line = map.find('\n', map.find('\n', table) + 1) + 1;  // past the heading
  while (line < end) {
    const std::size_t next = map.find('\n', line);
    const std::string row = map.substr(line, next - line);
    const std::size_t file_end = row.find(' ', 2);
    if (!result.empty()) result += ", ";
    result += row.substr(2, file_end - 2) + " " +
              row.substr(row.find_first_not_of(' ', file_end) + 12, 4);
    line = next + 1;
  }
  return result;
}

TEST(Placement, RegionsPlacesAndTheSectionsAroundThem) {
  struct Case {
    std::vector<std::string> layout;
    std::string bases;
  };
  const Case cases[] = {
      {{"--region", "ROM=>F000->FFFF"}, "a.mpo F000, b.mpo F007, c.mpo F00C, d.mpo F011"},
      // The first region takes the sections the others are not named for.
      {{"--region", "RAM=0->FF", "--region", "ROM=>F000->FFFF", "--place", "b.mpo=ROM"},
       "a.mpo 0000, b.mpo F000, c.mpo 0007, d.mpo 000C"},
      // c at F004-F008 pushes a (7 bytes) behind it; b and d follow a.
      {{"--region", "ROM=>F000->FFFF", "--place", "c.mpo=>F004"},
       "a.mpo F009, b.mpo F010, c.mpo F004, d.mpo F015"},
      // By identifier; a fits in front of nothing, so it starts behind SUBS.
      {{"--region", "ROM=>F000->FFFF", "--place", "SUBS=>F000"},
       "a.mpo F005, b.mpo F000, c.mpo F00C, d.mpo F011"},
      // Without regions: one from the base to FFFF, and any address for --place.
      {{"--base", "0x100", "--place", "a.mpo=>0200"},
       "a.mpo 0200, b.mpo 0100, c.mpo 0105, d.mpo 010A"},
      // Exactly full: 7 + 5 + 5 bytes, d's section empty at the end.
      {{"--region", "ROM=>F000->F010", "--region", "VEC=>FFFE->FFFF"},
       "a.mpo F000, b.mpo F007, c.mpo F00C, d.mpo F011"},
  };
  const Files objects = four_modules();
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-o",    "rom.hex", "--map", "rom.map",
                                     "a.mpo", "b.mpo",   "c.mpo", "d.mpo"};
    args.insert(args.end(), c.layout.begin(), c.layout.end());
    const LinkRun run = link(objects, args);
    ASSERT_EQ(run.status, 0) << run.err << ::testing::PrintToString(c.layout);
    EXPECT_EQ(bases(run.file("rom.map")), c.bases) << ::testing::PrintToString(c.layout);
  }
}

TEST(Placement, LayoutsThatDoNotHoldAreErrorsAndWriteNothing) {
  struct Case {
    std::vector<std::string> layout;
    std::string err;
  };
  const std::string usage(usage_line());
  const Case cases[] = {
      {{"--region", "ROM=>F000->F00F", "--region", "VEC=>FFFE->FFFF"},
       "kora-link: error: ROM overflows by 1 byte at c.mpo\n"},
      // c at F00B-F00F: b, behind a at F007, would overlap it and goes to F010-F014.
      {{"--region", "ROM=>F000->F00F", "--place", "c.mpo=>F00B", "--region", "VEC=>FFF0->FFFF"},
       "kora-link: error: ROM overflows by 5 bytes at b.mpo\n"},
      {{"--region", "ROM=>F000->FFFD"},
       "d.mpo:1: error: bytes at >FFFE->FFFF outside every region\n"},
      {{"--region", "ROM=>F000->FFFF", "--place", "a.mpo=>0100"},
       "a.mpo: error: relocatable section placed at >0100, outside every region\n"},
      {{"--place", "a.mpo=>FFFA"},
       "a.mpo: error: relocatable section runs past >FFFF (ends at >10001)\n"},
      {{"--place", "x.mpo=>0"}, "kora-link: error: unknown module 'x.mpo' in --place\n"},
      {{"--place", "b.mpo=>0"},
       "kora-link: error: 'b.mpo' in --place names 2 modules: b.mpo lib/b.mpo\n"
       "lib/b.mpo:1: error: duplicate definition of SUB (also defined in b.mpo:1)\n"},
      {{"--place", "a.mpo=>0", "--place", "MAIN=>100"},
       "kora-link: error: a.mpo is placed twice (also by the command line)\n"},
      {{"--place", "a.mpo=ROM"},
       "kora-link: error: unknown region 'ROM' in --place 'a.mpo=ROM'\n" + usage},
      {{"--region", "ROM=>F000->FFFF", "--region", "RAM=0->F000"},
       "kora-link: error: region 'RAM' (>0000->F000) overlaps region 'ROM' (>F000->FFFF)\n" +
           usage},
      {{"--region", "ROM=>F000->FFFF", "--region", "ROM=0->1"},
       "kora-link: error: region 'ROM' is given twice\n" + usage},
      {{"--region", "ROM=>F000->EFFF"},
       "kora-link: error: region 'ROM' ends before it starts ('>F000->EFFF')\n" + usage},
      {{"--region", "ROM>F000->FFFF"},
       "kora-link: error: invalid region 'ROM>F000->FFFF' for --region; give NAME=START-END as "
       "ROM=>F000->FFFF\n" +
           usage},
      {{"--region", "ROM=>F000"},
       "kora-link: error: invalid region 'ROM=>F000' for --region; give NAME=START-END as "
       "ROM=>F000->FFFF\n" +
           usage},
      {{"--place", "a.mpo"},
       "kora-link: error: invalid placement 'a.mpo' for --place; give MODULE=ADDRESS or "
       "MODULE=REGION\n" +
           usage},
      {{"--base", "0", "--region", "ROM=>F000->FFFF"},
       "kora-link: error: --base and --region do not go together; put a module at an address "
       "with --place\n" +
           usage},
  };
  Files objects = four_modules();
  objects["board.lnk"] = "--region ROM=>F000->FFFF\n--place a.mpo=RAM\n";
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-o", "rom.hex", "a.mpo", "b.mpo", "c.mpo", "d.mpo"};
    if (c.err.find("names 2") != std::string::npos) args.push_back("lib/b.mpo");
    args.insert(args.end(), c.layout.begin(), c.layout.end());
    const LinkRun run = link(objects, args);
    EXPECT_EQ(run.status, 1) << ::testing::PrintToString(c.layout);
    EXPECT_EQ(run.err, c.err) << ::testing::PrintToString(c.layout);
    EXPECT_FALSE(run.has("rom.hex"));
  }
  const LinkRun from_file = link(objects, {"-o", "rom.hex", "a.mpo", "@board.lnk"});
  EXPECT_EQ(from_file.err,
            "board.lnk:2: error: unknown region 'RAM' in --place 'a.mpo=RAM'\n" + usage);
}

}  // namespace
}  // namespace kora::link::testing
