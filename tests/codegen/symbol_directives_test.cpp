// EQU, DEF, SDEF, REF, IDT, OPTION, TITL, LIST, UNL and PAGE: the values and flags they
// give symbols, the object header fields that follow from them, and their listing effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"
#include "support/parts_harness.h"

namespace kora::testing {
namespace {

// A listing line: the address and byte columns (18 characters), then the source line.
std::string listed(const std::string& columns, const std::string& source) {
  std::string line = columns;
  line.resize(18, ' ');
  return line + source;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text)) {
    if (l == line) return true;
  }
  return false;
}

// The program header, REF and definition fields of an object file, in file order.
std::vector<std::string> header_fields(const std::string& object_file) {
  std::vector<std::string> fields;
  std::vector<std::string> records = lines_of(object_file);
  if (!records.empty()) records.pop_back();  // the trailer line
  for (const std::string& record : records) {
    for (std::size_t i = 0; i < record.size();) {
      std::size_t length = 0;
      switch (record[i]) {
        case 'K': length = 13; break;
        case '4':
        case '5':
        case '6':
        case '(':
        case ')': length = 11; break;
        case '9':
        case 'A':
        case 'B':
        case 'C': length = 5; break;
        case 'E': length = 9; break;
        case '*': length = 3; break;
        default: break;
      }
      if (length == 0) break;  // the checksum ends the record's fields
      if (std::string("K456()").find(record[i]) != std::string::npos) {
        fields.push_back(record.substr(i, length));
      }
      i += length;
    }
  }
  return fields;
}

// ---------------------------------------------------------------------------------------
// EQU. EXT is external, LAB2 the relocatable >0100, LAB the relocatable >0120; FWD is
// defined behind the EQU line, UNDEF nowhere. The line behind the EQU shows X as a word.

const char* const kEquPrelude =
    "       REF  EXT\n"
    "       RORG >100\n"
    "LAB2   BSS  >20\n"
    "LAB    EQU  $\n";

struct EquCase {
  const char* operand;
  const char* listed;  // the value in the EQU line's byte columns
  const char* word;    // object_code() of "DATA X"
  std::vector<int> codes;
};

const EquCase kEquCases[] = {
    {"5", "0005", "00 05", {}},
    {"R5", "0005", "00 05", {}},
    {"'AB'", "4142", "41 42", {}},
    {"LAB+2", "0122", "C:0122", {}},
    {"LAB-LAB2", "0020", "00 20", {}},
    {"$", "0120", "C:0120", {}},
    // Forward: code 11 and the value 0 in both passes. The label takes its relocatable
    // attribute from pass 1, where the forward symbol was not yet absolute.
    {"FWD", "0000", "C:0000", {11}},
    {"FWD+1", "0000", "C:0000", {11}},
    {"UNDEF", "0000", "C:0000", {7, 11}},
    // External: the offset, relocatable, in pass 1; in pass 2 code 11 and the value 0,
    // which is not the value pass 1 gave the label.
    {"EXT+4", "0000", "C:0004", {11, 23}},
    {"", "0000", "00 00", {12}},
};

void PrintTo(const EquCase& c, std::ostream* os) { *os << c.operand; }

class EquDirective : public ::testing::TestWithParam<EquCase> {};

TEST_P(EquDirective, ValueAndAttribute) {
  const EquCase& c = GetParam();
  const std::string equ_line = std::string("X      EQU  ") + c.operand;
  const std::string source = std::string(kEquPrelude) + equ_line +
                             "\n"
                             "       DATA X\n"
                             "FWD    EQU  >33\n";
  const AssemblyRun run = assemble(source);
  const std::string listing = run.file("t.lst");
  EXPECT_TRUE(has_line(listing, listed("      " + std::string(c.listed), equ_line))) << listing;
  EXPECT_EQ(object_code(run.file("t.mpo")), c.word) << c.operand;
  EXPECT_EQ(message_codes(listing), c.codes) << listing;
}

INSTANTIATE_TEST_SUITE_P(SymbolDirectives, EquDirective, ::testing::ValuesIn(kEquCases));

// ---------------------------------------------------------------------------------------
// DEF, SDEF and REF: the header fields and the codes of pass 2.

struct LinkCase {
  const char* source;
  std::vector<std::string> fields;
  const char* code;  // object_code()
  std::vector<int> codes;
};

const LinkCase kLinkCases[] = {
    // START is the root, SIZE its child of greater names: the first walk meets SIZE at
    // odd depth with its definition visit, the second meets START.
    {"       DEF  START,SIZE\nSTART  NOP\nSIZE   EQU  5\n",
     {"K0001NO$IDT  ", "60005SIZE  ", "50000START "},
     "00",
     {}},
    {"       SDEF START,SIZE\nSTART  NOP\nSIZE   EQU  5\n",
     {"K0001NO$IDT  ", ")0005SIZE  ", "(0000START "},
     "00",
     {}},
    {"       DEF  LOOP\n       SDEF LOOP\nLOOP   NOP\n",
     {"K0001NO$IDT  ", "(0000LOOP  "},
     "00",
     {}},
    {"       AORG >200\nMAIN   NOP\n       DEF  MAIN\n",
     {"K0000NO$IDT  ", "60200MAIN  "},
     "00",
     {}},
    // A DEF of a name that no line defines writes no field.
    {"       DEF  NEVER,START\nSTART  NOP\n", {"K0001NO$IDT  ", "50000START "}, "00", {7}},
    {"       SDEF NEVER\n", {"K0000NO$IDT  "}, "", {7}},
    {"       REF  EXT\n       DATA EXT+2\n", {"K0002NO$IDT  ", "40000EXT   "}, "E0000:0002", {}},
    // The five-name example: REF numbers follow the interleaved field order.
    {"       DEF  MAIN,TABLE\n"
     "       REF  COUNT,XOUT,PRINT\n"
     "MAIN   NOP\n"
     "TABLE  DATA XOUT,PRINT,COUNT\n",
     {"K0007NO$IDT  ", "40000XOUT  ", "50001TABLE ", "40000PRINT ", "50000MAIN  ", "40000COUNT "},
     "00 E0000:0000 E0001:0000 E0002:0000",
     {}},
    // REF and DEF of one name: the first stands, the later one reports code 21.
    {"       REF  EXT\n       DEF  EXT\n       DATA EXT\n",
     {"K0002NO$IDT  ", "40000EXT   "},
     "E0000:0000",
     {21}},
    {"       DEF  X\n       REF  X\nX      NOP\n", {"K0001NO$IDT  ", "50000X     "}, "00", {21}},
    {"       SDEF X\n       REF  X\nX      NOP\n", {"K0001NO$IDT  ", "(0000X     "}, "00", {21}},
    {"       REF  X\n       SDEF X\n", {"K0000NO$IDT  ", "40000X     "}, "", {21}},
    // Reserved names.
    {"       DEF  A,$,R5,ST\n       SDEF P3\n       REF  B,R0\n",
     {"K0000NO$IDT  "},
     "",
     {15, 15, 15, 15, 15, 15, 15}},
    // Items that do not begin with a letter or $, and text glued to a name.
    {"       DEF  1ABC\nABC    NOP\n", {"K0001NO$IDT  ", "50000ABC   "}, "00", {9}},
    {"       DEF  X.Y,Z\nX      NOP\nZ      NOP\n",
     {"K0002NO$IDT  ", "50001Z     ", "50000X     "},
     "00 00",
     {19}},
    {"       DEF  X,,Z\nX      NOP\nZ      NOP\n",
     {"K0002NO$IDT  ", "50001Z     ", "50000X     "},
     "00 00",
     {9}},
    // A blank behind a comma: no name, the list stops there.
    {"       DEF  X, Z\nX      NOP\nZ      NOP\n", {"K0002NO$IDT  ", "50000X     "}, "00 00", {9}},
    {"       REF  E1,1\n       DATA E1\n", {"K0002NO$IDT  ", "40000E1    "}, "E0000:0000", {9}},
    // A name declared by REF cannot be a label, before or after the REF line.
    {"       REF  X\nX      NOP\n", {"K0001NO$IDT  ", "40000X     "}, "00", {14}},
    {"X      NOP\n       REF  X\n", {"K0001NO$IDT  ", "40000X     "}, "00", {14}},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.source; }

class SymbolLinkage : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SymbolLinkage, HeaderFieldsAndCodes) {
  const LinkCase& c = GetParam();
  const AssemblyRun run = assemble(c.source);
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(header_fields(object), c.fields) << c.source;
  EXPECT_EQ(object_code(object), c.code) << c.source;
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{}) << object;
  EXPECT_EQ(message_codes(run.file("t.lst")), c.codes) << run.file("t.lst");
}

INSTANTIATE_TEST_SUITE_P(SymbolDirectives, SymbolLinkage, ::testing::ValuesIn(kLinkCases));

TEST(SymbolLinkage, FiveNameHeaderFillsTheFirstRecord) {
  const AssemblyRun run = assemble(
      "       DEF  MAIN,TABLE\n"
      "       REF  COUNT,XOUT,PRINT\n"
      "MAIN   NOP\n"
      "TABLE  NOP\n");
  const std::vector<std::string> records = lines_of(run.file("t.mpo"));
  ASSERT_EQ(records.size(), 3u);
  // 13 + 5 * 11 = 68 characters; the A field of the code before any origin does not fit.
  EXPECT_EQ(records[0].substr(0, 69),
            "K0002NO$IDT  40000XOUT  50001TABLE 40000PRINT 50000MAIN  40000COUNT 7");
  EXPECT_EQ(records[1].substr(0, 11), "A0000B00007");
}

TEST(SymbolLinkage, ListedWithoutAddress) {
  const AssemblyRun run = assemble(
      "       NOP\n"
      "       REF  EXT\n"
      "       DEF  LAB\n"
      "LAB    SDEF LAB2\n"
      "LAB2   NOP\n");
  const std::vector<std::string> lines = lines_of(run.file("t.lst"));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[4], std::string(18, ' ') + "       REF  EXT");
  EXPECT_EQ(lines[5], std::string(18, ' ') + "       DEF  LAB");
  // A label on an SDEF line takes the line's start.
  EXPECT_EQ(lines[6], std::string(18, ' ') + "LAB    SDEF LAB2");
  // EXT is the root, LAB its child of greater names and LAB2 LAB's.
  EXPECT_EQ(
      header_fields(run.file("t.mpo")),
      (std::vector<std::string>{"K0002NO$IDT  ", "50001LAB   ", "40000EXT   ", "(0001LAB2  "}));
}

TEST(SymbolLinkage, EmptyNameListIsNotListed) {
  // Only the message shows; the directive stopped before listing its line.
  for (const char* directive : {"DEF", "SDEF", "REF"}) {
    const std::string line = std::string("       ") + directive;
    const AssemblyRun run = assemble("       NOP\n" + line + "\n       NOP\n");
    const std::vector<std::string> lines = lines_of(run.file("t.lst"));
    ASSERT_GE(lines.size(), 6u) << directive;
    EXPECT_EQ(lines[3], listed(" 0000 00", "       NOP")) << directive;
    EXPECT_EQ(lines[4], " *********  Invalid symbol") << directive;
    EXPECT_EQ(lines[5], listed(" 0001 00", "       NOP")) << directive;
    // Without a listing file the line is shown before its message.
    const AssemblyRun quiet = assemble("       NOP\n" + line + "\n", {"-l"});
    EXPECT_EQ(quiet.out, std::string(18, ' ') + line + "\n *********  Invalid symbol\n");
  }
}

// ---------------------------------------------------------------------------------------
// IDT.

struct IdtCase {
  const char* source;
  const char* header_id;   // in the K field, upper-cased
  const char* written_id;  // in the trailer line and the page header, as written
  std::vector<int> codes;
};

const IdtCase kIdtCases[] = {
    {"", "NO$IDT  ", "NO$IDT  ", {}},
    {" IDT 'PROG1'", "PROG1   ", "PROG1   ", {}},
    {" IDT 'ABCDEFGH'", "ABCDEFGH", "ABCDEFGH", {}},
    {" IDT 'ABCDEFGHI'", "ABCDEFGH", "ABCDEFGH", {0}},
    {" IDT 'VERYLONGNAME'", "VERYLONG", "VERYLONG", {0}},
    {" IDT 'it''s'", "IT'S    ", "it's    ", {}},
    {" IDT 'A''''B'", "A''B    ", "A''B    ", {}},
    {" IDT 'Ab1'", "AB1     ", "Ab1     ", {}},
    {" IDT 'AB", "AB      ", "AB      ", {}},
    {" IDT ''", "        ", "        ", {}},
    {" IDT PROG", "        ", "        ", {19}},
    // Only the first IDT counts; a later one still reports its truncation.
    {" IDT 'ONE'\n IDT 'TWO'", "ONE     ", "ONE     ", {}},
    {" IDT 'ONE'\n IDT 'VERYLONGNAME'", "ONE     ", "ONE     ", {0}},
    {" IDT ''\n IDT 'TWO'", "        ", "        ", {}},
};

void PrintTo(const IdtCase& c, std::ostream* os) { *os << c.source; }

class IdtDirective : public ::testing::TestWithParam<IdtCase> {};

TEST_P(IdtDirective, ProgramIdentifier) {
  const IdtCase& c = GetParam();
  const AssemblyRun run = assemble(std::string(c.source) + "\n NOP\n");
  const std::vector<std::string> object = lines_of(run.file("t.mpo"));
  ASSERT_EQ(object.size(), 2u) << run.file("t.mpo");
  EXPECT_EQ(object[0].substr(5, 8), c.header_id);
  EXPECT_EQ(object[1].substr(7, 8), c.written_id);
  EXPECT_EQ(check_object_file(run.file("t.mpo")), std::vector<std::string>{});
  const std::string listing = run.file("t.lst");
  EXPECT_EQ(listing.substr(0, 12), std::string(c.written_id) + "    ");
  EXPECT_EQ(message_codes(listing), c.codes) << listing;
}

INSTANTIATE_TEST_SUITE_P(SymbolDirectives, IdtDirective, ::testing::ValuesIn(kIdtCases));

TEST(IdtDirective, ListedWithoutAddressAndItsWarning) {
  const AssemblyRun run = assemble(" NOP\n IDT 'VERYLONGNAME'\n");
  const std::vector<std::string> lines = lines_of(run.file("t.lst"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4], std::string(18, ' ') + " IDT 'VERYLONGNAME'");
  EXPECT_EQ(lines[5], " *********  WARNING - Value truncated");
}

// ---------------------------------------------------------------------------------------
// OPTION, on an assembler driven one operand field at a time.

class Harness : public CodeParts {
 public:
  // Runs OPTION over the operand field in pass 2; the codes it recorded.
  std::vector<int> option(const std::string& operand) {
    pass.begin_pass_two(before_);
    diag.start_line();
    load_line(operand);
    symbol_directives.directive_option();
    return recorded_codes();
  }

  ListOptions before_;
};

// The listing options as letters: B, D, T truncation, X map, R reduced map, W no warnings.
std::string letters(const ListOptions& o) {
  std::string s;
  if (o.list_opt_byte) s += 'B';
  if (o.list_opt_data) s += 'D';
  if (o.list_opt_text) s += 'T';
  if (o.list_opt_xref) s += 'X';
  if (o.list_opt_reduced_xref) s += 'R';
  if (o.list_opt_no_warnings) s += 'W';
  return s;
}

struct OptionCase {
  const char* operand;
  const char* before;  // options set before the line
  const char* after;
  std::vector<int> codes;
};

const OptionCase kOptionCases[] = {
    {"B", "", "B", {}},
    {"D", "", "D", {}},
    {"T", "", "T", {}},
    {"X", "", "X", {}},
    {"R", "", "XR", {}},
    {"W", "", "W", {}},
    {"b,d,t", "", "BDT", {}},
    {"F", "BDTXRW", "XRW", {}},
    {"W,F", "BDT", "W", {}},
    {"B,F", "", "", {}},
    {"F,T", "BD", "T", {}},
    // Only the first letter of an item counts.
    {"BYTE,XREF", "", "BX", {}},
    {"BT", "", "B", {}},
    {"bt", "", "B", {}},
    // A blank behind a comma ends the list; other blanks are skipped with the item.
    {"B, X", "", "B", {}},
    {"B X,T", "", "BT", {}},
    // Letters not in the table.
    {"Q", "", "", {13}},
    {"B,Q,T", "", "BT", {13}},
    {"B,,X", "", "BX", {13}},
    {"1", "", "", {13}},
    {"", "B", "B", {}},
    {"B,", "", "B", {}},
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.operand; }

class OptionDirective : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionDirective, Letters) {
  const OptionCase& c = GetParam();
  Harness h;
  ListOptions& o = h.before_;
  const std::string before = c.before;
  o.list_opt_byte = before.find('B') != std::string::npos;
  o.list_opt_data = before.find('D') != std::string::npos;
  o.list_opt_text = before.find('T') != std::string::npos;
  o.list_opt_xref = before.find('X') != std::string::npos;
  o.list_opt_reduced_xref = before.find('R') != std::string::npos;
  o.list_opt_no_warnings = before.find('W') != std::string::npos;
  EXPECT_EQ(h.option(c.operand), c.codes) << c.operand;
  EXPECT_EQ(letters(h.pass.list()), c.after) << c.operand;
}

INSTANTIATE_TEST_SUITE_P(SymbolDirectives, OptionDirective, ::testing::ValuesIn(kOptionCases));

TEST(OptionDirective, WarningsOffFromItsLineOn) {
  const AssemblyRun run = assemble(
      " BYTE >1FF\n"
      " OPTION W\n"
      " BYTE >1FF\n");
  // Both warnings are counted; only the first is printed.
  EXPECT_EQ(message_codes(run.file("t.lst")), std::vector<int>{0});
  EXPECT_NE(run.err.find("Assembly complete 0 Errors 2 Warnings"), std::string::npos);
}

TEST(OptionDirective, CrossReferenceMapFromTheSource) {
  const AssemblyRun full = assemble("LOOP   NOP\n       OPTION X\nONCE   JMP  LOOP\n");
  const std::string map = full.file("t.lst");
  EXPECT_NE(map.find("Label      Value   Defn    References"), std::string::npos);
  // LOOP's defining line came before OPTION X: only its use on line 3 is recorded.
  const std::string once = "ONCE       0001'   0003   ";
  // No defining line was recorded for LOOP: its Defn field stays blank.
  const std::string loop = "LOOP       0000'  " + std::string(6, ' ') + "   0003 ";
  EXPECT_TRUE(has_line(map, once)) << map;
  EXPECT_TRUE(has_line(map, loop)) << map;

  const AssemblyRun reduced = assemble("LOOP   NOP\n       OPTION R\nONCE   JMP  LOOP\n");
  EXPECT_FALSE(has_line(reduced.file("t.lst"), once)) << reduced.file("t.lst");
  EXPECT_TRUE(has_line(reduced.file("t.lst"), loop)) << reduced.file("t.lst");
}

// ---------------------------------------------------------------------------------------
// TITL, LIST, UNL and PAGE.

TEST(ListingControl, TitleShowsInTheNextPageHeader) {
  const AssemblyRun run = assemble(
      " NOP\n"
      " TITL 'Main loop'\n"
      " NOP\n"
      " PAGE\n"
      " NOP\n");
  const std::string listing = run.file("t.lst");
  const std::string blank(60, ' ');
  const std::string title = "Main loop" + std::string(51, ' ');
  // Pass 1 leaves the title alone, so page 1, opened by the first line, has none.
  EXPECT_NE(listing.find("\n" + blank + "    PAGE 0001\n\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\f"), std::string::npos);
  EXPECT_NE(listing.find("\n" + title + "    PAGE 0002\n\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("TITL"), std::string::npos);
  EXPECT_EQ(listing.find(" PAGE\n"), std::string::npos);
}

TEST(ListingControl, TitleCases) {
  struct Case {
    std::string operand;
    std::string title;  // 60 characters
    std::vector<int> codes;
  };
  const std::string sixty = "ABCDEFGHIJ0123456789abcdefghij0123456789ABCDEFGHIJ0123456789";
  const Case cases[] = {
      {"'it''s'", "it's" + std::string(56, ' '), {}},
      {"'" + sixty + "'", sixty, {}},
      {"'" + sixty + "X'", sixty, {0}},
      {"''", std::string(60, ' '), {}},
      {"TITLE", std::string(60, ' '), {19}},
      {"'Open", "Open" + std::string(56, ' '), {}},
  };
  for (const Case& c : cases) {
    const AssemblyRun run = assemble(" TITL 'Old'\n NOP\n TITL " + c.operand + "\n PAGE\n");
    const std::string listing = run.file("t.lst");
    EXPECT_NE(listing.find("\f"), std::string::npos) << c.operand;
    EXPECT_NE(listing.find("\n" + c.title + "    PAGE 0002\n\n"), std::string::npos) << listing;
    EXPECT_EQ(message_codes(listing), c.codes) << c.operand;
  }
}

TEST(ListingControl, PageOnTheFirstPageHasNoFormFeed) {
  const AssemblyRun run = assemble(" PAGE\n NOP\n PAGE\n");
  const std::string listing = run.file("t.lst");
  const std::string header =
      "NO$IDT      VORTAN8 Assembler PC 4.0               Wed Mar 05 14:07:09 1997\n";
  const std::string blank_title(60, ' ');
  EXPECT_EQ(listing, header + blank_title + "    PAGE 0001\n\n" + listed(" 0000 00", " NOP") +
                         "\n\f" + header + blank_title + "    PAGE 0002\n\n" +
                         "\nAssembly complete 0 Errors 0 Warnings\n");
}

TEST(ListingControl, PageDoesNothingWhileUnlisted) {
  const AssemblyRun run = assemble(" NOP\n UNL\n PAGE\n LIST\n NOP\n");
  const std::string listing = run.file("t.lst");
  EXPECT_EQ(listing.find("\f"), std::string::npos) << listing;
  EXPECT_TRUE(has_line(listing, listed(" 0001 00", " NOP"))) << listing;
}

TEST(ListingControl, ListDoesNotStartAListingThatIsNotWritten) {
  const AssemblyRun run = assemble(" UNL\n NOP\n LIST\n NOP\n PAGE\n NOP\n", {"-l"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
}

TEST(ListingControl, LinesWithErrorsAreListedUnderUnl) {
  const AssemblyRun run = assemble(
      " NOP\n"
      " UNL\n"
      " NOP\n"
      " DATA NOSYM\n"
      " BYTE >1FF\n"
      " NOP\n"
      " LIST\n"
      " NOP\n");
  const std::vector<std::string> lines = lines_of(run.file("t.lst"));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[3], listed(" 0000 00", " NOP"));
  EXPECT_EQ(lines[4], std::string(18, ' ') + " DATA NOSYM");
  EXPECT_EQ(lines[5], " *********  Undefined symbol");
  EXPECT_EQ(lines[6], std::string(18, ' ') + " BYTE >1FF");
  EXPECT_EQ(lines[7], " *********  WARNING - Value truncated");
  EXPECT_EQ(lines[8], listed(" 0006 00", " NOP"));
}

TEST(ListingControl, DirectivesThatDoNotListThemselvesShowWithTheirErrors) {
  // TITL's operand is left behind by a glued character: a warning in pass 2.
  const AssemblyRun run = assemble(" NOP\n TITL 'T'X\n NOP\n");
  const std::vector<std::string> lines = lines_of(run.file("t.lst"));
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[4], std::string(18, ' ') + " TITL 'T'X");
  EXPECT_EQ(lines[5], " *********  WARNING - Trailing operand(s)");
  EXPECT_EQ(lines[6], listed(" 0001 00", " NOP"));
}

}  // namespace
}  // namespace kora::testing
