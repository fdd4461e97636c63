// The command line: numbers, formats, option forms and the usage errors.
#include "link/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "link_support.h"

namespace kora::link::testing {
namespace {

TEST(LinkOptions, NumbersInTheAssemblersHexFormCsOrDecimal) {
  struct Case {
    std::string text;
    unsigned max;
    std::optional<unsigned> value;
  };
  const Case cases[] = {
      {">F000", 0xFFFF, 0xF000},
      {">f000", 0xFFFF, 0xF000},
      {"0xF000", 0xFFFF, 0xF000},
      {"0XfFfF", 0xFFFF, 0xFFFF},
      {"61440", 0xFFFF, 0xF000},
      {"0", 0xFFFF, 0},
      {">0", 0xFF, 0},
      {"255", 0xFF, 0xFF},
      {">00000FF", 0xFF, 0xFF},
      {">10000", 0xFFFF, {}},
      {"65536", 0xFFFF, {}},
      {"256", 0xFF, {}},
      {">100", 0xFF, {}},
      {"", 0xFFFF, {}},
      {">", 0xFFFF, {}},
      {"0x", 0xFFFF, {}},
      {"F000", 0xFFFF, {}},
      {"12a", 0xFFFF, {}},
      {"-1", 0xFFFF, {}},
      {">1G", 0xFFFF, {}},
      {"99999999999999999999", 0xFFFF, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.text, c.max), c.value) << c.text;
}

TEST(LinkOptions, ValuesAndTheirForms) {
  const CommandLine line =
      parse_command_line({"a.mpo", "--base", ">F000", "--fill=0", "b.mpo", "--map", "x.map",
                          "--allow-overlap", "-o", "x.s19", "--", "-c.mpo"});
  ASSERT_EQ(line.error, "");
  const LinkOptions& o = line.options;
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.mpo", "b.mpo", "-c.mpo"}));
  EXPECT_EQ(o.base, 0xF000);
  EXPECT_EQ(o.fill, 0);
  EXPECT_EQ(o.map, "x.map");
  EXPECT_TRUE(o.allow_overlap);
  EXPECT_EQ(o.output, "x.s19");
  ASSERT_NE(o.format, nullptr);
  EXPECT_EQ(o.format->name, "srec");

  const LinkOptions defaults = parse_command_line({"-o", "x.bin", "a.mpo"}).options;
  EXPECT_EQ(defaults.base, 0);
  EXPECT_EQ(defaults.fill, 0xFF);
  EXPECT_EQ(defaults.map, "");
  EXPECT_FALSE(defaults.allow_overlap);
  ASSERT_NE(defaults.format, nullptr);
  EXPECT_EQ(defaults.format->name, "bin");

  // The last of a repeated option counts.
  EXPECT_EQ(parse_command_line({"--base", "1", "--base", "2", "-o", "x.bin", "a"}).options.base, 2);
}

TEST(LinkOptions, FormatByNameOrByExtension) {
  struct Case {
    std::vector<std::string> args;
    std::string_view format;
  };
  const Case cases[] = {
      {{"-o", "x.hex"}, "ihex"},
      {{"-o", "X.HEX"}, "ihex"},
      {{"-o", "x.s19"}, "srec"},
      {{"-o", "x.SREC"}, "srec"},
      {{"-o", "x.bin"}, "bin"},
      {{"-o", "rom.v1.bin"}, "bin"},
      {{"--format", "srec", "-o", "x.hex"}, "srec"},
      {{"--format=bin", "-o", "x.s19"}, "bin"},
      {{"--format", "ihex", "-o", "rom"}, "ihex"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("a.mpo");
    const CommandLine line = parse_command_line(args);
    EXPECT_EQ(line.error, "") << ::testing::PrintToString(c.args);
    ASSERT_NE(line.options.format, nullptr) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.options.format->name, c.format) << ::testing::PrintToString(c.args);
  }
}

// Every row of the format table is reachable by its name and by each of its extensions, and
// no name or extension is taken twice.
TEST(LinkOptions, EveryFormatByItsNameAndExtensions) {
  std::set<std::string_view> names;
  std::set<std::string_view> extensions;
  for (const OutputFormat& format : output_formats()) {
    EXPECT_TRUE(names.insert(format.name).second) << format.name;
    EXPECT_EQ(format_named(format.name), &format);
    for (const std::string_view extension : format.extensions) {
      EXPECT_TRUE(extensions.insert(extension).second) << extension;
      EXPECT_EQ(format_of_path("dir/image." + std::string(extension)), &format) << extension;
    }
  }
  EXPECT_EQ(format_named("IHEX"), nullptr);
  EXPECT_EQ(format_of_path("image."), nullptr);
  EXPECT_EQ(format_of_path("image"), nullptr);
}

TEST(LinkOptions, UsageErrorsAreReportedWithTheUsageLine) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no input files"},
      {{"-o", "x.hex"}, "no input files"},
      {{"a.mpo"}, "no output file; name it with -o FILE"},
      {{"a.mpo", "-o"}, "option '-o' needs a value"},
      {{"a.mpo", "-o", "x.hex", "--base"}, "option '--base' needs a value"},
      {{"a.mpo", "-o", "x.hex", "-x"}, "unknown option '-x'"},
      {{"a.mpo", "-o", "x.hex", "-"}, "unknown option '-'"},
      {{"a.mpo", "-o", "x.hex", "--bases=1"}, "unknown option '--bases=1'"},
      {{"a.mpo", "-o", "x.hex", "--allow-overlap=yes"}, "option '--allow-overlap' takes no value"},
      {{"a.mpo", "-o", "x.hex", "--base", ">10000"},
       "invalid address '>10000' for --base; give 0 to FFFF as >F000, 0xF000 or decimal"},
      {{"a.mpo", "-o", "x.hex", "--base", "F000"},
       "invalid address 'F000' for --base; give 0 to FFFF as >F000, 0xF000 or decimal"},
      {{"a.mpo", "-o", "x.bin", "--fill", "256"},
       "invalid byte '256' for --fill; give 0 to FF as >FF, 0xFF or decimal"},
      {{"a.mpo", "-o", "x.hex", "--format", "elf"}, "unknown format 'elf'; use ihex, srec or bin"},
      {{"a.mpo", "-o", "x.out"},
       "cannot tell the format of 'x.out' from its extension; give --format ihex, srec or bin"},
      {{"a.mpo", "-o", "dir.hex/image"},
       "cannot tell the format of 'dir.hex/image' from its extension; give --format ihex, srec "
       "or bin"},
      {{"a.mpo", "-o", "x.hex", "--map", "x.hex"}, "the image and the map would both be 'x.hex'"},
  };
  for (const Case& c : cases) {
    const LinkRun run = link({{"a.mpo", "unused"}}, c.args);
    EXPECT_EQ(run.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.err, "kora-link: error: " + c.message + "\n" + std::string(usage_line()))
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.files.files.size(), 1u);
  }
}

TEST(LinkOptions, OptionFilesGiveTheirArgumentsAndNameTheirLinesInErrors) {
  Files objects = assemble_modules(three_sources());
  objects["board.lnk"] = "# image at F000\n--base >F000\n-o rom.bin\n";
  const LinkRun direct =
      link(objects, {"--base", ">F000", "-o", "rom.bin", "a.mpo", "b.mpo", "c.mpo"});
  const LinkRun from_file = link(objects, {"@board.lnk", "a.mpo", "b.mpo", "c.mpo"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.file("rom.bin"), direct.file("rom.bin"));

  objects["bad.lnk"] = "-o rom.bin\n\n  --base >10000\n";
  const LinkRun bad = link(objects, {"a.mpo", "@bad.lnk"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.lnk:3: error: invalid address '>10000' for --base; give 0 to FFFF as "
            ">F000, 0xF000 or decimal\n" +
                std::string(usage_line()));
  const LinkRun missing = link(objects, {"a.mpo", "-o", "rom.bin", "@none.lnk"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "none.lnk: error: cannot read option file: No such file or directory\n");
  EXPECT_FALSE(bad.has("rom.bin") || missing.has("rom.bin"));
}

TEST(LinkOptions, HelpAndVersionGoToStandardOutput) {
  const LinkRun help = link({}, {"-x", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out,
            "Usage: kora-link [options] -o FILE OBJECT...\n"
            "Links VORTAN8 object modules (.mpo) into one image at final addresses.\n"
            "\n"
            "Options:\n"
            "  -o, --output FILE  the image to write\n"
            "  --format FORMAT    ihex, srec or bin; by default from the extension of FILE:\n"
            "                     .hex, .s19 or .srec, .bin\n"
            "  --base ADDR        address of the first module's relocatable section (default 0)\n"
            "  --region NAME=ADDR-ADDR\n"
            "                     a memory region; sections go into the first one, in order\n"
            "  --place MODULE=ADDR, --place MODULE=REGION\n"
            "                     put a module's relocatable section at ADDR or into REGION\n"
            "  --library FILE     link those of FILE's modules that define a name still needed\n"
            "  --fill BYTE        byte for the gaps of a binary image (default FF)\n"
            "  --map FILE         write a link map\n"
            "  --symbols FILE     write every symbol at its final address, sorted by address\n"
            "  --allow-overlap    let the later of two writes to a byte win, with a warning\n"
            "  -h, --help         show this help\n"
            "  --version          show the version\n"
            "  @FILE              read more arguments from FILE\n"
            "\n"
            "ADDR and BYTE are written as >F000, 0xF000 or in decimal.\n");

  const LinkRun version = link({}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kora-link (KORA) PC 4.0\n");
}

}  // namespace
}  // namespace kora::link::testing
