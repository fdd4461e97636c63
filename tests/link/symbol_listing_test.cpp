// Symbol files: the labels kora --symbols writes beside the object file, and the linker's
// list of every symbol at its final address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "link_support.h"
#include "objfile/module.h"
#include "support/program_run.h"
#include "text/hex.h"

namespace kora::link::testing {
namespace {

std::string read_source(const std::string& name) {
  return kora::testing::read_disk_file(std::filesystem::path(KORA_SOURCE_DIR) / "examples" / name);
}

struct ListedLabel {
  std::string name;
  unsigned value = 0;
  bool relocatable = false;
};

// The labels of a listing's cross-reference map: "CMDTAB     02CA'   0438 ...", the quote
// marking a relocatable value; externals ("REF") have no value.
std::vector<ListedLabel> listed_labels(const std::string& listing) {
  std::vector<ListedLabel> labels;
  std::istringstream lines(listing.substr(listing.find("Label      Value")));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 16 || line[0] < 'A' || line[0] > 'Z' || line.starts_with("Label")) continue;
    const std::string value = line.substr(11, 4);
    if (value.find_first_not_of("0123456789ABCDEF") != std::string::npos) continue;
    labels.push_back({line.substr(0, line.find(' ')),
                      static_cast<unsigned>(std::stoul(value, nullptr, 16)), line[15] == '\''});
  }
  return labels;
}

TEST(SymbolListing, TheExampleAtTwoBasesGivesTheListingsValuesPlusTheBase) {
  const kora::testing::AssemblyRun assembled =
      kora::testing::run_kora({{"examples/monitor.asm", read_source("monitor.asm")},
                               {"examples/ports.equ", read_source("ports.equ")}},
                              {"--symbols", "-x", "-n", "examples/monitor.asm"});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  Files files = {{"examples/monitor.mpo", assembled.file("examples/monitor.mpo")},
                 {"examples/monitor.sym", assembled.file("examples/monitor.sym")}};
  const Files logger = assemble_modules({{"logger.asm",
                                          "       IDT  'LOGGER'\n"
                                          "       DEF  LOGPUT,DIV16\n"
                                          "LOGPUT RETS\n"
                                          "DIV16  RETS\n"}});
  files["logger.mpo"] = logger.at("logger.mpo");
  std::vector<objfile::Problem> problems;
  const objfile::Module module =
      objfile::read_object_file(files["examples/monitor.mpo"], problems).module;
  std::set<std::string> defined;
  for (const objfile::Definition& definition : module.definitions) defined.insert(definition.name);
  const std::vector<ListedLabel> labels = listed_labels(assembled.file("examples/monitor.lst"));
  ASSERT_GT(labels.size(), 100u);

  for (const unsigned base : {0x0100u, 0xC000u}) {
    const std::string base_text = ">" + hex_word(static_cast<std::uint16_t>(base));
    const LinkRun run = link(files, {"--base", base_text, "--symbols", "rom.sym", "-o", "rom.hex",
                                     "examples/monitor.mpo", "logger.mpo"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string listing = run.file("rom.sym");
    for (const ListedLabel& label : labels) {
      const auto address = static_cast<std::uint16_t>(label.value + (label.relocatable ? base : 0));
      char kind = label.relocatable ? 't' : 'a';
      if (defined.contains(label.name)) kind = static_cast<char>(kind - 'a' + 'A');
      const std::string line = hex_word(address) + " " + kind + " " + label.name + "\n";
      EXPECT_NE(listing.find(line), std::string::npos) << line << base_text;
    }
    // The logger follows the monitor's 02D0 bytes: LOGPUT, then DIV16 behind its one-byte RETS.
    const auto logger = static_cast<std::uint16_t>(base + 0x2D0);
    EXPECT_NE(listing.find(hex_word(logger) + " T LOGPUT\n" +
                           hex_word(static_cast<std::uint16_t>(logger + 1)) + " T DIV16\n"),
              std::string::npos)
        << listing;
    // One line a label, sorted by address.
    std::istringstream lines(listing);
    std::size_t count = 0;
    std::string previous;
    for (std::string line; std::getline(lines, line); ++count) {
      EXPECT_LE(previous.substr(0, 4), line.substr(0, 4)) << line;
      previous = line;
    }
    EXPECT_EQ(count, labels.size() + 2);
  }
}

TEST(SymbolListing, LabelsBesideTheModuleAndSymbolFilesThatDoNotBelong) {
  // START (DEF) at 0, LOOP at 1, SIZE absolute; TABLE is external and has no label.
  const kora::testing::AssemblyRun assembled = kora::testing::run_kora({{"m.asm",
                                                                         "       IDT  'MAIN'\n"
                                                                         "       REF  TABLE\n"
                                                                         "       DEF  START\n"
                                                                         "SIZE   EQU  >30\n"
                                                                         "START  BYTE 0\n"
                                                                         "LOOP   DATA TABLE\n"}},
                                                                       {"--symbols", "m.asm"});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  const std::string labels = assembled.file("m.sym");
  EXPECT_EQ(labels,
            "KORA SYMBOLS 0003 MAIN    \n"
            "0001 R LOOP\n"
            "0030 A SIZE\n"
            "0000 R START\n");
  Files files =
      assemble_modules({{"t.asm", "       IDT  'TABLES'\n       DEF  TABLE\nTABLE  BYTE 1\n"}});
  files["m.mpo"] = assembled.file("m.mpo");
  files["m.sym"] = labels;
  const std::vector<std::string> args = {"--base", ">F000",   "--symbols", "rom.sym",
                                         "-o",     "rom.hex", "m.mpo",     "t.mpo"};
  const LinkRun run = link(files, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.file("rom.sym"),
            "0030 a SIZE\n"
            "F000 T START\n"
            "F001 t LOOP\n"
            "F003 T TABLE\n");

  struct Case {
    std::string labels;
    std::string err;
  };
  const Case cases[] = {
      {"KORA SYMBOLS 0003 OTHER   \n0001 R LOOP\n",
       "m.sym:1: error: does not belong to m.mpo: it is of 'OTHER', size >0003; the "
       "module is 'MAIN', size >0003\n"},
      {"KORA SYMBOLS 0004 MAIN    \n",
       "m.sym:1: error: does not belong to m.mpo: it is of 'MAIN', size >0004; the "
       "module is 'MAIN', size >0003\n"},
      {"KORA SYMBOLS 0003 MAIN    \n0001 R LOOP\n0001 X LOOP2\n",
       "m.sym:3: error: not a label line 'VALUE A|R NAME'\n"},
      {"MAIN 0003\n",
       "m.sym:1: error: not a symbol file: the first line is not 'KORA "
       "SYMBOLS SIZE IDENT'\n"},
  };
  for (const Case& c : cases) {
    files["m.sym"] = c.labels;
    const LinkRun bad = link(files, args);
    EXPECT_EQ(bad.status, 1) << c.labels;
    EXPECT_EQ(bad.err, c.err);
    EXPECT_FALSE(bad.has("rom.sym") || bad.has("rom.hex")) << c.labels;
  }
  // A symbol file that is there but cannot be read is an error, unlike one that is absent
  // (t.mpo has none).
  MemoryFileSystem unreadable;
  unreadable.files = files;
  unreadable.files.erase("m.sym");
  unreadable.directories.insert("m.sym");
  const LinkRun directory = link_on(unreadable, args);
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "m.sym: error: cannot open: Is a directory\n");
  EXPECT_FALSE(directory.has("rom.sym") || directory.has("rom.hex"));
  // The labels beside an input are not replaced by the symbol file.
  const LinkRun clash = link(files, {"--symbols", "m.sym", "-o", "rom.hex", "m.mpo", "t.mpo"});
  EXPECT_EQ(clash.err,
            "kora-link: error: the symbol file 'm.sym' is the same file as the symbol file of an "
            "input 'm.sym'\n");
}

}  // namespace
}  // namespace kora::link::testing
