// The object file: fields and records with their 70-character limit and checksum, byte
// pairing and held bytes, relocatable and external words, DORG, -o, and write failures;
// and the writer alone, given fields one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

// A record line: the body, the checksum field (the two's complement of the sum of the
// body's characters and the '7' tag) and the end mark.
std::string record(const std::string& body) {
  std::uint16_t sum = '7';
  for (const char c : body) sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
  char checksum[8];
  std::snprintf(checksum, sizeof checksum, "%04X", static_cast<unsigned>(-sum & 0xFFFF));
  return body + "7" + checksum + "F\n";
}

std::string trailer(const std::string& program_id) {
  return ":      " + program_id + "  Mar05 97  14:07:09    KORA       VERSION PC 4.0\n";
}

std::string hex_byte(int v) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", v & 0xFF);
  return text;
}

struct ObjectCase {
  const char* name;
  std::string source;
  std::vector<std::string> bodies;  // the record bodies, checksum not included
  std::string program_id = "NO$IDT  ";
};

std::string expected_object(const ObjectCase& c) {
  std::string text;
  for (const std::string& body : c.bodies) text += record(body);
  return text + trailer(c.program_id);
}

std::vector<ObjectCase> record_cases() {
  std::vector<ObjectCase> cases;
  {
    // 50 bytes: after the K and A fields ten B fields (68 characters) fit; the next record
    // takes fourteen (70 characters), and the fifteenth begins a third record.
    std::string source;
    std::string first = "K0032NO$IDT  A0000";
    std::string second;
    for (int i = 1; i <= 50; ++i) source += " BYTE " + std::to_string(i) + "\n";
    for (int i = 1; i <= 20; i += 2) first += "B" + hex_byte(i) + hex_byte(i + 1);
    for (int i = 21; i <= 48; i += 2) second += "B" + hex_byte(i) + hex_byte(i + 1);
    EXPECT_EQ(second.size(), 70u);
    cases.push_back({"fourteen B fields fill a record", source, {first, second, "B3132"}});
  }
  {
    // The same through absolute words.
    std::string source;
    std::string first = "K0032NO$IDT  A0000";
    std::string second;
    for (int i = 1; i <= 25; ++i) {
      source += " DATA >" + hex_byte(i) + hex_byte(i) + "\n";
      (i <= 10 ? first : second) += "B" + hex_byte(i) + hex_byte(i);
    }
    second.resize(70);
    cases.push_back({"fourteen absolute words fill a record", source, {first, second, "B1919"}});
  }
  // K (13), two REF fields (22), A 0000 (5) and six B fields (30) make 70 characters; the
  // held 13th byte is flushed before the word without the length test, making a body of
  // 73 characters, and the word begins the next record.
  cases.push_back(
      {"a held byte flushed at length 70",
       " REF EXT1,EXT2\n BYTE 1,2,3,4,5,6,7,8,9,10,11,12\n BYTE 13\n DATA >1234\n",
       {"K000FNO$IDT  40000EXT1  40000EXT2  A0000B0102B0304B0506B0708B090AB0B0C*0D", "B1234"}});
  cases.push_back(
      {"a held byte before a word", " BYTE 1\n DATA >1234\n", {"K0003NO$IDT  A0000*01B1234"}});
  cases.push_back({"a held byte before a relocatable word",
                   "L BYTE 1\n DATA L\n",
                   {"K0003NO$IDT  A0000*01C0000"}});
  cases.push_back({"a held byte before an external word",
                   " REF EXT\n BYTE 1\n DATA EXT\n",
                   {"K0003NO$IDT  40000EXT   A0000*01E00000000"}});
  cases.push_back(
      {"bytes pair across statements", " BYTE 1\n BYTE 2\n", {"K0002NO$IDT  A0000B0102"}});
  cases.push_back(
      {"the last byte is flushed by the trailer", " BYTE 1,2,3\n", {"K0003NO$IDT  A0000B0102*03"}});
  cases.push_back({"relocatable, external and absolute words",
                   " REF EXT\nLAB DATA LAB,EXT+5,>12,LAB+>100\n",
                   {"K0008NO$IDT  40000EXT   A0000C0000E00000005B0012C0100"}});
  // X1 is the root and gets its REF visit in the first walk, X2 (greater, depth 1) in the
  // second: X1 is number 0, X2 number 1.
  cases.push_back({"external words carry the REF number",
                   " REF X1,X2\n DATA X2+1,X1,X2\n",
                   {"K0006NO$IDT  40000X1    40000X2    A0000E00010001E00000000E00010000"}});
  cases.push_back(
      {"an origin before any code", " AORG >100\n BYTE 1\n", {"K0000NO$IDT  90100*01"}});
  cases.push_back(
      {"a relocatable origin before any code", " RORG >10\n BYTE 1\n", {"K0011NO$IDT  A0010*01"}});
  // Object output is on again for the trailer, which flushes the byte held before DORG.
  cases.push_back({"the source ends in a DORG section",
                   " BYTE 1\n DORG 0\n BYTE 2\n",
                   {"K0001NO$IDT  A0000*01"}});
  cases.push_back({"a held byte waits through DORG for the next origin",
                   " BYTE 1\n DORG >40\n BYTE 2,3\n DATA >1234\n RORG\n BYTE 4\n",
                   {"K0045NO$IDT  A0000*01A0044*04"}});
  cases.push_back({"an identifier in lower case", " IDT 'demo'\n", {"K0000DEMO    "}, "demo    "});
  return cases;
}

TEST(ObjectWriter, Records) {
  for (const ObjectCase& c : record_cases()) {
    const AssemblyRun run = assemble(c.source);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.file("t.lst");
    EXPECT_EQ(run.file("t.mpo"), expected_object(c)) << c.name;
    EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{}) << c.name;
  }
}

// The writer on its own, with no pass, section or symbol state behind it: it formats the
// fields it is given in the order given.
TEST(ObjectWriter, FormatsTheFieldsItIsGiven) {
  Pass pass;
  Scanner scan;
  Diagnostics diag(pass, scan);
  FileState file;
  file.program_id = "demo    ";
  file.date_time_text = "Wed Mar 05 14:07:09 1997\n";
  std::string written;
  ObjectWriter object(diag, file);
  StringOutputStream stream(written);
  object.open(stream);
  object.obj_write_header(0x0012, "demo    ");
  object.obj_write_ref_field("XOUT  ");
  object.obj_write_def_field(ATTR_DEFINED | ATTR_DEF | ATTR_ABSOLUTE, 0x0010, "MAIN  ");
  object.obj_write_def_field(ATTR_DEFINED | ATTR_DEF | ATTR_SDEF, 0x0020, "SUB   ");
  object.obj_write_load_address(true, 0x0100);
  object.obj_write_byte(0x01);
  object.obj_write_byte(0x02);
  object.obj_write_byte(0x03);
  // The held byte goes first; the external word no longer fits into the record.
  object.obj_write_word(0x1234, ATTR_DEFINED, 0);
  object.obj_write_word(0x0005, ATTR_EXTERNAL, 2);
  object.obj_write_byte(0x7F);
  object.obj_write_trailer();
  EXPECT_EQ(written, record("K0012DEMO    40000XOUT  60010MAIN  (0020SUB   90100B0102*03C1234") +
                         record("E00020005*7F") + trailer("demo    "));
  EXPECT_EQ(check_object_file(written), std::vector<std::string>{});
}

// A listing line whose byte slots are full is printed when the next byte arrives; the
// object fields do not depend on the listing.
TEST(ObjectWriter, ListingDoesNotChangeTheObject) {
  for (const ObjectCase& c : record_cases()) {
    for (const char* options : {"-l", "-f", "-n", "-x"}) {
      const AssemblyRun run = assemble(c.source, {options});
      EXPECT_EQ(run.file("t.mpo"), expected_object(c)) << c.name << " " << options;
    }
  }
}

// The five names of the header walk: first met in the order MAIN, TABLE, COUNT, XOUT,
// PRINT, so MAIN is the root, TABLE and COUNT lie at depth 1, XOUT and PRINT under TABLE.
const std::string kWalkSource =
    " DEF MAIN,TABLE\n REF COUNT,XOUT,PRINT\nMAIN DATA XOUT,PRINT,COUNT\nTABLE BYTE 1\n";

TEST(ObjectWriter, ExternalsNumberedInFieldOrder) {
  const AssemblyRun run = assemble(kWalkSource);
  const std::string expected =
      record("K0007NO$IDT  40000XOUT  50006TABLE 40000PRINT 50000MAIN  40000COUNT ") +
      record("A0000E00000000E00010000E00020000*01") + trailer("NO$IDT  ");
  EXPECT_EQ(run.file("t.mpo"), expected);
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
  EXPECT_EQ(run.status, 0);
}

// With -o nothing is written, but the externals are still numbered and every symbol is
// marked for its pass-2 check, so the labels are not taken as defined twice.
TEST(ObjectWriter, NoObjectStillNumbersExternals) {
  AssemblyRun run;
  run.files.files["t.asm"] = kWalkSource;
  std::map<std::string, std::uint16_t> values;
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    FixedClock clock(kFixedEpoch);
    Platform platform{run.files, clock, out, err};
    Assembler as(platform);
    run.status = as.run({"-o", "t.asm"});
    as.symbol_table().for_each_descending([&values](const SymbolNode& node) {
      if ((node.flags & ATTR_EXTERNAL) != 0) values[std::string(node.name, 6)] = node.value;
    });
  }
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete 0 Errors 0 Warnings\n");
  EXPECT_EQ(run.files.files.count("t.mpo"), 0u);
  const std::map<std::string, std::uint16_t> expected = {
      {"XOUT  ", 0}, {"PRINT ", 1}, {"COUNT ", 2}};
  EXPECT_EQ(values, expected);
}

// A disk that is full: the write failure is fatal, and nothing is reported as complete.
TEST(ObjectWriter, WriteFailure) {
  MemoryFileSystem files;
  files.files["t.asm"] = " IDT 'FULL'\n BYTE 1,2,3\n";
  files.files["t.lst"] = "earlier listing\n";
  files.full.insert("t.mpo");
  AssemblyRun run = run_kora_on(std::move(files), {"t.asm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, " *********  Error writing to object file\n");
  EXPECT_EQ(run.err, kBanner + "t.asm\n" + kAbnormal);
  // Neither output replaces the file at its path.
  EXPECT_EQ(run.file("t.lst"), "earlier listing\n");
  EXPECT_EQ(run.files.files.count("t.mpo"), 0u);
}

// A listing written in place (a terminal) shows how far pass 2 got.
TEST(ObjectWriter, WriteFailureOfALargeObjectFileStopsPassTwo) {
  MemoryFileSystem files;
  std::string source;
  for (int i = 0; i < 20000; ++i) source += " DATA >1234,>5678\n";
  source += "LAST BYTE 9\n";
  files.files["t.asm"] = source;
  files.devices.insert("t.lst");
  files.full.insert("t.mpo");
  AssemblyRun run = run_kora_on(std::move(files), {"t.asm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, " *********  Error writing to object file\n");
  EXPECT_EQ(run.err, kBanner + "t.asm\n" + kAbnormal);
  const std::string listing = run.file("t.lst");
  EXPECT_NE(listing.find(" DATA >1234,>5678\n"), std::string::npos);
  EXPECT_EQ(listing.find("LAST BYTE 9"), std::string::npos);
}

// A listing that cannot be written is found after the summary line. The object file was
// complete by then, but the source failed: the earlier object file stays.
TEST(ObjectWriter, ListingWriteFailureKeepsTheEarlierObject) {
  MemoryFileSystem files;
  files.files["t.asm"] = " BYTE 1,2,3\n";
  files.files["t.mpo"] = "earlier object\n";
  files.full.insert("t.lst");
  AssemblyRun run = run_kora_on(std::move(files), {"t.asm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, " *********  Error writing to list file\n");
  EXPECT_EQ(run.err, kBanner + "t.asm\nAssembly complete 0 Errors 0 Warnings\n" + kAbnormal);
  EXPECT_EQ(run.file("t.mpo"), "earlier object\n");
  EXPECT_EQ(run.files.files.count("t.lst"), 0u);
}

}  // namespace
}  // namespace kora::testing
