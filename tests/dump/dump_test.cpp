// Dump mode: the module of an object file as a person reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dump_run.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

std::string object_of(const std::string& name, const std::string& source) {
  const AssemblyRun run = run_kora({{name + ".asm", source}}, {"-l", name + ".asm"});
  EXPECT_EQ(run.out, "");
  return run.file(name + ".mpo");
}

// A module with two external references, DEF and SDEF definitions, relocatable and
// external words in both sections, a reserved block and an alignment without bytes.
TEST(Dump, ModuleWithReferencesDefinitionsAndRelocatedWords) {
  const std::string mpo = object_of("module", fixture("module.asm"));
  const DumpRun run = run_dump({{"module.mpo", mpo}}, {"module.mpo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, fixture("module.dump"));
}

constexpr const char* kEmptyDump =
    "t.mpo\n"
    "\n"
    "Module NO$IDT\n"
    "  relocatable size  0000\n"
    "\n"
    "External references\n"
    "  none\n"
    "\n"
    "Definitions\n"
    "  none\n"
    "\n"
    "Contents\n"
    "  none\n"
    "\n"
    "Trailer\n"
    "  identifier  NO$IDT\n"
    "  assembled   Mar05 97  14:07:09\n"
    "  version     PC 4.0\n"
    "\n"
    "Summary\n"
    "  absolute bytes     0\n"
    "  relocatable bytes  0\n"
    "  records            1\n"
    "  fields             1: K 1\n";

TEST(Dump, EmptyModuleSaysNone) {
  const DumpRun run = run_dump({{"t.mpo", object_of("t", "")}}, {"t.mpo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kEmptyDump);
}

// Seventeen bytes and a word: rows of sixteen, a relocatable word whose high byte ends the
// first row noted under it, and a byte flushed by the trailer.
TEST(Dump, RowsOfSixteenBytes) {
  const std::string mpo =
      object_of("t", " BYTE 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n DATA LAB\nLAB BYTE >FF\n");
  const DumpRun run = run_dump({{"t.mpo", mpo}}, {"t.mpo"});
  const std::string contents =
      "Contents\n"
      "  relocatable 0000-0011, 18 bytes\n"
      "    0000  01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 00\n"
      "          000F relocatable word 0011\n"
      "    0010  11 FF\n"
      "\n";
  EXPECT_NE(run.out.find("  relocatable size  0012\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(contents), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  relocatable bytes  18\n  records            1\n"
                         "  fields             12: K 1, A 1, B 7, C 1, * 2\n"),
            std::string::npos)
      << run.out;
}

TEST(Dump, SeveralFilesOneAfterTheOther) {
  const std::string empty = object_of("t", "");
  const DumpRun run = run_dump({{"a.mpo", empty}, {"b.mpo", empty}}, {"b.mpo", "a.mpo"});
  EXPECT_EQ(run.status, 0);
  std::string a = kEmptyDump;
  std::string b = kEmptyDump;
  a.replace(0, 5, "a.mpo");
  b.replace(0, 5, "b.mpo");
  EXPECT_EQ(run.out, b + "\n" + a);
}

TEST(Disassemble, ModuleWithReferencesDefinitionsAndRelocatedWords) {
  const std::string mpo = object_of("module", fixture("module.asm"));
  const DumpRun run = run_dump({{"module.mpo", mpo}}, {"--disassemble", "module.mpo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, fixture("module.dis"));
}

}  // namespace
}  // namespace kora::testing
