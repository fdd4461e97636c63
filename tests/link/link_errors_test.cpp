// Every way a link fails: the message on standard error, exit status 1, and no output file
// left behind.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "link_support.h"

namespace kora::link::testing {
namespace {

// The modules of the error cases. a.mpo's first record holds K, 4 SUB, 5 START, 4 TABLE,
// A 0000, *8E and the E field of SUB; its second the E field of TABLE+1 and C 0000.
Files error_modules() {
  Files sources = three_sources();
  sources["x.asm"] = "       DEF  START\nSTART  RETS\n";
  sources["y.asm"] = "       DEF  START\nSTART  RETS\n";
  sources["s.asm"] = "       SDEF START\nSTART  RETS\n";
  sources["o1.asm"] = "       AORG >F000\n       DATA >1111,>2222\n";
  sources["o2.asm"] = "       AORG >F002\n       DATA >3333\n";
  sources["o3.asm"] = "       AORG >F003\n       BYTE >44\n";
  sources["o4.asm"] = "       AORG 2\n       BYTE 7\n";
  return assemble_modules(sources);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct ErrorCase {
  std::string name;
  std::function<void(MemoryFileSystem&)> setup;  // changes the inputs or the disk
  std::vector<std::string> args;
  std::string err;
};

TEST(LinkErrors, EachIsReportedAndNothingIsWritten) {
  const Files objects = error_modules();
  const std::string a = objects.at("a.mpo");
  const std::string first_line = a.substr(0, a.find('\n'));
  const std::vector<ErrorCase> cases = {
      {"bad checksum",
       [&](MemoryFileSystem& f) { f.files["a.mpo"] = replaced(a, "C0000", "C0001"); },
       {"a.mpo", "b.mpo", "c.mpo"},
       "a.mpo:2: error: checksum mismatch\n"},
      {"record longer than 73 characters",
       [](MemoryFileSystem& f) {
         std::string fields = "K0000LONG    ";
         for (int i = 0; i < 13; ++i) fields += "B0000";
         f.files["l.mpo"] = record(fields) + trailer("LONG    ");
       },
       {"l.mpo"},
       "l.mpo:1: error: record holds 78 characters before its checksum\n"},
      {"field that is no hex",
       [](MemoryFileSystem& f) {
         f.files["h.mpo"] = record("K0000BAD     B12ab") + trailer("BAD     ");
       },
       {"h.mpo"},
       "h.mpo:1: error: field 'B' in column 14 has a character that is not an "
       "upper-case hex digit\n"},
      {"file cut inside a record",
       [&](MemoryFileSystem& f) { f.files["a.mpo"] = a.substr(0, a.find("E0001") + 5); },
       {"a.mpo", "b.mpo", "c.mpo"},
       "a.mpo:2: error: field 'E' cut short in column 1\n"
       "a.mpo: error: the file ends without a trailer line\n"},
      {"file without its trailer line",
       [&](MemoryFileSystem& f) { f.files["a.mpo"] = a.substr(0, a.find("\n:") + 1); },
       {"a.mpo", "b.mpo", "c.mpo"},
       "a.mpo: error: the file ends without a trailer line\n"},
      {"record without its checksum",
       [&](MemoryFileSystem& f) {
         f.files["a.mpo"] = replaced(a, first_line, first_line.substr(0, first_line.size() - 6));
       },
       {"a.mpo", "b.mpo", "c.mpo"},
       "a.mpo:1: error: record without a checksum\n"},
      {"problems of several files together",
       [&](MemoryFileSystem& f) { f.files["a.mpo"] = replaced(a, "C0000", "C0001"); },
       {"a.mpo", "nope.mpo", "b.mpo", "c.mpo"},
       "a.mpo:2: error: checksum mismatch\n"
       "nope.mpo: error: cannot open: No such file or directory\n"},
      {"duplicate definition",
       nullptr,
       {"a.mpo", "b.mpo", "c.mpo", "x.mpo"},
       "x.mpo:1: error: duplicate definition of START (also defined in a.mpo:1)\n"},
      {"duplicate definitions after a secondary one",
       nullptr,
       {"s.mpo", "a.mpo", "b.mpo", "c.mpo", "x.mpo", "y.mpo"},
       "x.mpo:1: error: duplicate definition of START (also defined in a.mpo:1)\n"
       "y.mpo:1: error: duplicate definition of START (also defined in a.mpo:1)\n"},
      {"unresolved reference from two modules",
       nullptr,
       {"a.mpo", "b.mpo"},
       "kora-link: error: unresolved reference to TABLE from a.mpo, b.mpo\n"},
      {"every unresolved reference",
       nullptr,
       {"a.mpo"},
       "kora-link: error: unresolved reference to SUB from a.mpo\n"
       "kora-link: error: unresolved reference to TABLE from a.mpo\n"},
      {"duplicate and unresolved together",
       nullptr,
       {"a.mpo", "x.mpo", "c.mpo"},
       "x.mpo:1: error: duplicate definition of START (also defined in a.mpo:1)\n"
       "kora-link: error: unresolved reference to SUB from a.mpo\n"},
      {"overlapping words",
       nullptr,
       {"o1.mpo", "o2.mpo"},
       "o2.mpo:1: error: bytes at F002-F003 already written by o1.mpo:1\n"},
      {"overlapping byte",
       nullptr,
       {"o1.mpo", "o3.mpo"},
       "o3.mpo:1: error: byte at F003 already written by o1.mpo:1\n"},
      {"absolute byte inside a relocatable section",
       nullptr,
       {"c.mpo", "o4.mpo"},
       "o4.mpo:1: error: byte at 0002 already written by c.mpo:1\n"},
      {"relocatable section over an absolute byte",
       nullptr,
       {"o4.mpo", "c.mpo"},
       "c.mpo:1: error: byte at 0002 already written by o4.mpo:1\n"},
      {"relocatable section past FFFF",
       nullptr,
       {"--base", ">FFF0", "a.mpo", "b.mpo", "c.mpo"},
       "c.mpo: error: relocatable section runs past >FFFF (ends at >10001)\n"},
      {"relocatable section past FFFF and a reference left open",
       nullptr,
       {"--base", "0xFFFA", "a.mpo", "b.mpo"},
       "a.mpo: error: relocatable section runs past >FFFF (ends at >10001)\n"
       "kora-link: error: unresolved reference to TABLE from a.mpo, b.mpo\n"},
      {"map that is the image spelt another way",
       nullptr,
       {"--map", "./out.hex", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map './out.hex' is the same file as the image 'out.hex'\n"},
      {"map that is a symbolic link to the image",
       [](MemoryFileSystem& f) { f.symbolic_links["link.map"] = "out.hex"; },
       {"--map", "link.map", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the map 'link.map' is the same file as the image 'out.hex'\n"},
      {"map that is an input given twice",
       nullptr,
       {"--map", "b.mpo", "a.mpo", "b.mpo", "c.mpo", "./b.mpo"},
       "kora-link: error: the map 'b.mpo' is the same file as the input 'b.mpo'\n"},
      {"image and map that are inputs",
       [](MemoryFileSystem& f) { f.symbolic_links["out.hex"] = "sub/../c.mpo"; },
       {"--map", "a.mpo", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the image 'out.hex' is the same file as the input 'c.mpo'\n"
       "kora-link: error: the map 'a.mpo' is the same file as the input 'a.mpo'\n"},
      {"map that is the image and an input",
       [](MemoryFileSystem& f) { f.symbolic_links["out.hex"] = "a.mpo"; },
       {"--map", "a.mpo", "a.mpo", "b.mpo", "c.mpo"},
       "kora-link: error: the image 'out.hex' is the same file as the input 'a.mpo'\n"
       "kora-link: error: the map 'a.mpo' is the same file as the image 'out.hex'\n"},
      {"external word beyond the references",
       [](MemoryFileSystem& f) {
         f.files["e.mpo"] = record("K0002HAND    A0000E00050000") + trailer("HAND    ");
       },
       {"e.mpo"},
       "e.mpo:1: error: external word with REF number 5, but the module has 0 "
       "external references\n"},
      {"missing input",
       nullptr,
       {"a.mpo", "nope.mpo"},
       "nope.mpo: error: cannot open: No such file or directory\n"},
      {"unwritable image",
       [](MemoryFileSystem& f) { f.unwritable.insert("out.hex"); },
       {"a.mpo", "b.mpo", "c.mpo"},
       "out.hex: error: cannot write: Permission denied\n"},
      {"unwritable image with a map",
       [](MemoryFileSystem& f) { f.unwritable.insert("out.hex"); },
       {"--map", "out.map", "a.mpo", "b.mpo", "c.mpo"},
       "out.hex: error: cannot write: Permission denied\n"},
      {"unwritable map",
       [](MemoryFileSystem& f) { f.unwritable.insert("out.map"); },
       {"--map", "out.map", "a.mpo", "b.mpo", "c.mpo"},
       "out.map: error: cannot write: Permission denied\n"},
      {"every target that cannot be replaced",
       [](MemoryFileSystem& f) {
         f.unwritable.insert("out.map");
         f.directories.insert("out.hex");
       },
       {"--map", "out.map", "a.mpo", "b.mpo", "c.mpo"},
       "out.map: error: cannot write: Permission denied\n"
       "out.hex: error: cannot write: Is a directory\n"},
      {"image on a full disk after the map was written",
       [](MemoryFileSystem& f) { f.full.insert("out.hex"); },
       {"--map", "out.map", "a.mpo", "b.mpo", "c.mpo"},
       "out.hex: error: cannot write: No space left on device\n"},
      {"map on a full disk",
       [](MemoryFileSystem& f) { f.full.insert("out.map"); },
       {"--map", "out.map", "a.mpo", "b.mpo", "c.mpo"},
       "out.map: error: cannot write: No space left on device\n"},
  };
  // Each case without outputs and with the outputs of an earlier link.
  const Files earlier = {{"out.hex", "earlier image\n"}, {"out.map", "earlier map\n"}};
  for (const bool with_earlier : {false, true}) {
    for (const ErrorCase& c : cases) {
      SCOPED_TRACE(c.name + (with_earlier ? " over earlier outputs" : ""));
      MemoryFileSystem files;
      files.files = objects;
      if (with_earlier) files.files.insert(earlier.begin(), earlier.end());
      if (c.setup) c.setup(files);
      const Files before = files.files;
      std::vector<std::string> args = {"-o", "out.hex"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const LinkRun run = link_on(files, args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.files.files, before) << "every file as it was, no temporary file left";
    }
  }
}

// The one failure that comes too late: the map was moved into place, then moving the image
// fails. The new map stays (it is complete), the earlier image stays, and the link fails.
TEST(LinkErrors, AMoveThatFailsAfterTheMapWasMovedLeavesTheNewMap) {
  MemoryFileSystem files;
  files.files = error_modules();
  files.files["out.hex"] = "earlier image\n";
  files.files["out.map"] = "earlier map\n";
  files.rename_fails.insert("out.hex");
  const LinkRun run =
      link_on(files, {"-o", "out.hex", "--map", "out.map", "a.mpo", "b.mpo", "c.mpo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "out.hex: error: cannot write: Operation not permitted\n");
  EXPECT_EQ(run.file("out.hex"), "earlier image\n");
  EXPECT_EQ(run.file("out.map").substr(0, 14), "KORA link map\n");
  EXPECT_FALSE(run.has(MemoryFileSystem::staged_name("out.hex")));
}

// A source that declares the names N0, N1, ... with the directive: REF, or DEF with a label
// for each.
std::string many_names(const std::string& directive, int count) {
  std::string source;
  for (int i = 0; i < count; ++i) source += "       " + directive + " N" + std::to_string(i) + "\n";
  for (int i = 0; directive == "DEF" && i < count; ++i) {
    source += "N" + std::to_string(i) + "     BYTE 0\n";
  }
  return source;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A module given again defines every name again, and one module may refer to many names
// that no module defines: past 50 lines of one kind, one line counts the rest.
TEST(LinkErrors, RepeatsOfOneKindEndAfterFiftyLinesWithTheirCount) {
  const Files objects = assemble_modules({{"d50.asm", many_names("DEF", 50)},
                                          {"d51.asm", many_names("DEF", 51)},
                                          {"d60.asm", many_names("DEF", 60)},
                                          {"r60.asm", many_names("REF", 60)}});
  struct Case {
    std::vector<std::string> modules;
    std::string each;  // what each of the first 50 lines holds
    std::string last;
  };
  const Case cases[] = {
      {{"d50.mpo", "d50.mpo"}, "duplicate definition of N", ""},
      {{"d51.mpo", "d51.mpo"},
       "duplicate definition of N",
       "kora-link: error: 1 more duplicate definition"},
      {{"d60.mpo", "d60.mpo"},
       "duplicate definition of N",
       "kora-link: error: 10 more duplicate definitions"},
      // A file given again is named once among the modules that refer to a name.
      {{"r60.mpo", "r60.mpo", "r60.mpo"},
       " from r60.mpo",
       "kora-link: error: 10 more unresolved references"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.modules));
    std::vector<std::string> args = {"-o", "out.hex"};
    args.insert(args.end(), c.modules.begin(), c.modules.end());
    const LinkRun run = link(objects, args);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = lines_of(run.err);
    ASSERT_EQ(lines.size(), c.last.empty() ? 50u : 51u) << run.err;
    for (std::size_t i = 0; i < 50; ++i) {
      EXPECT_NE(lines[i].find(c.each), std::string::npos) << lines[i];
      EXPECT_EQ(lines[i].find(", "), std::string::npos) << "one module: " << lines[i];
    }
    if (!c.last.empty()) {
      EXPECT_EQ(lines.back(), c.last);
    }
  }
}

}  // namespace
}  // namespace kora::link::testing
