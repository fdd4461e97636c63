// TEXT, RTEXT, BYTE, RBYTE, DATA and RDATA through whole assemblies: the bytes and words
// they put into the object file, their diagnostics, the values their labels take and
// how their lines are listed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

using Messages = std::vector<std::string>;
const char* const kSyntax = "Syntax error";
const char* const kTrailing = "WARNING - Trailing operand(s)";
const char* const kTruncated = "WARNING - Value truncated";
const char* const kInvalid = "Invalid expression";
const char* const kMissing = "Missing operand";
const char* const kUndefined = "Undefined symbol";

struct DataCase {
  const char* name;
  const char* source;
  const char* code;  // object_code() of the object file
  Messages messages;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

class DataTest : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataTest, CodeAndDiagnostics) {
  const DataCase& c = GetParam();
  const AssemblyRun run = assemble(c.source);
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(object_code(object), c.code);
  EXPECT_EQ(messages(run.file("t.lst")), c.messages);
}

const DataCase kStringCases[] = {
    {"TextInOrder", " TEXT 'ABC'\n", "41 42 43", {}},
    {"TextMinusSetsBit7OfTheLastByte", " TEXT -'ABC'\n", "41 42 C3", {}},
    {"TextMinusOnOneCharacter", " TEXT -'A'\n", "C1", {}},
    {"RtextReversed", " RTEXT 'ABC'\n", "43 42 41", {}},
    {"RtextMinusSetsBit7OfTheFirstCharacter", " RTEXT -'ABC'\n", "43 42 C1", {}},
    {"TextDoubledQuote", " TEXT 'IT''S'\n", "49 54 27 53", {}},
    {"RtextDoubledQuote", " RTEXT 'IT''S'\n", "53 27 54 49", {}},
    {"TextQuoteAlone", " TEXT ''''\n", "27", {}},
    {"TextMinusOnAQuote", " TEXT -''''\n", "A7", {}},
    {"TextEndingInAQuote", " TEXT 'A'''\n", "41 27", {}},
    {"RtextEndingInAQuote", " RTEXT 'A'''\n", "27 41", {}},
    {"RtextStartingWithAQuote", " RTEXT -'''A'\n", "41 A7", {}},
    {"RtextMinusEndingInAQuote", " RTEXT -'AB'''\n", "27 42 C1", {}},
    {"TextKeepsLowerCase", " TEXT 'ab'\n", "61 62", {}},
    {"RtextKeepsLowerCase", " RTEXT 'aB'\n", "42 61", {}},
    {"TextKeepsBlanks", " TEXT 'A B'\n", "41 20 42", {}},
    {"TextKeepsTab", " TEXT 'A\tB'\n", "41 09 42", {}},
    {"RtextKeepsTab", " RTEXT 'A\tB'\n", "42 09 41", {}},
    {"TextEmpty", " TEXT ''\n", "", {}},
    {"TextMinusEmpty", " TEXT -''\n", "", {}},
    {"RtextEmpty", " RTEXT ''\n", "", {}},
    {"TextWithoutQuote", " TEXT ABC\n", "", {kSyntax}},
    {"TextMinusWithoutQuote", " TEXT -ABC\n", "", {kSyntax}},
    {"TextBlankAfterMinus", " TEXT - 'A'\n", "", {kSyntax}},
    {"RtextWithoutQuote", " RTEXT ABC\n", "", {kSyntax}},
    {"TextWithoutClosingQuote", " TEXT 'ABC\n", "41 42 43", {}},
    {"TextWithoutClosingQuoteKeepsBlanks", " TEXT 'A C\n", "41 20 43", {}},
    {"RtextWithoutClosingQuote", " RTEXT 'ABC\n", "43 42 41", {}},
    {"TextFollowedByAComment", " TEXT 'AB' two letters\n", "41 42", {}},
    {"TextTrailingOperand", " TEXT 'AB',X\n", "41 42", {kTrailing}},
    {"RtextTrailingOperand", " RTEXT 'AB',X\n", "42 41", {kTrailing}},
    {"TextGluedAfterClosingQuote", " TEXT 'A'B\n", "41", {kTrailing}},
    {"TextPairsWithAHeldByte", " BYTE 1\n TEXT 'AB'\n", "01 41 42", {}},
};

INSTANTIATE_TEST_SUITE_P(Strings, DataTest, ::testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

const DataCase kByteCases[] = {
    {"ByteList", " BYTE 1,2,3,4,5\n", "01 02 03 04 05", {}},
    {"ByteLargestValue", " BYTE 255,0\n", "FF 00", {}},
    {"ByteAbove255IsTruncated", " BYTE >1FF\n", "FF", {kTruncated}},
    {"Byte256", " BYTE 256\n", "00", {kTruncated}},
    {"ByteMinusOne", " BYTE -1\n", "FF", {kTruncated}},
    {"ByteCharacter", " BYTE 'A'\n", "41", {}},
    {"ByteTwoCharacters", " BYTE 'AB'\n", "42", {kTruncated}},
    {"ByteRelocatableLabel", "L BYTE L\n", "00", {kInvalid}},
    {"ByteExternal", " REF EXT\n BYTE EXT\n", "00", {kInvalid}},
    {"ByteUndefined", " BYTE NONE\n", "00", {kUndefined, kInvalid}},
    {"ByteForwardAbsolute", " BYTE N\nN EQU 7\n", "07", {}},
    {"ByteDifferenceOfLabels", "L1 BYTE L2-L1\nL2 BYTE 0\n", "01 00", {}},
    {"ByteLocationAdvancesWithinTheList",
     " AORG >100\n BYTE $,$\n",
     "00 01",
     {kTruncated, kTruncated}},
    {"RbyteExchangesHalves", " RBYTE >12,1,>F0,'A'\n", "21 10 0F 14", {}},
    {"RbyteTruncatesFirst", " RBYTE >123\n", "32", {kTruncated}},
    {"RbyteRelocatable", "L RBYTE L\n", "00", {kInvalid}},
    {"ByteCommaAtTheEnd", " BYTE 1,\n", "01 00", {kMissing}},
    {"ByteWithoutOperand", " BYTE\n", "00", {kMissing}},
    {"ByteGluedText", " BYTE 1.5,2\n", "01 02", {kSyntax}},
    {"ByteGluedTextAtTheEnd", " BYTE 1.5 2\n", "01", {kSyntax}},
    {"ByteBlankEndsTheList", " BYTE 1 2\n", "01", {}},
    {"ByteCommaInACharacter", " BYTE ',',1\n", "2C 01", {}},
    {"ByteMessagesInOrder", " BYTE NONE.X,1\n", "00 01", {kUndefined, kInvalid, kSyntax}},
    {"ByteControlCharacterEndsGluedText", " BYTE 1.5\r,2\n", "01", {kSyntax}},
    {"ByteBlankAfterComma", " BYTE 1,2 3,4\n", "01 02", {}},
};

INSTANTIATE_TEST_SUITE_P(Bytes, DataTest, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

const DataCase kWordCases[] = {
    {"DataHighByteFirst", " DATA >1234\n", "12 34", {}},
    {"RdataLowByteFirst", " RDATA >1234\n", "34 12", {}},
    {"DataList", " DATA 1,2,3\n", "00 01 00 02 00 03", {}},
    {"DataNegative", " DATA -2\n RDATA -2\n", "FF FE FE FF", {}},
    {"DataCharacters", " DATA 'AB'\n", "41 42", {}},
    {"DataRelocatableLabel", " BYTE 1\nL DATA L\n", "01 C:0001", {}},
    {"DataForwardRelocatableLabel", " DATA L\nL BYTE 1\n", "C:0002 01", {}},
    {"DataDifferenceOfLabelsIsAbsolute", "L1 DATA L2-L1\nL2 BYTE 0\n", "00 02 00", {}},
    {"DataExternalWithOffset", " REF EXT\n DATA EXT+2\n", "E0000:0002", {}},
    {"DataExternal", " REF EXT\n DATA EXT\n", "E0000:0000", {}},
    {"DataUndefined", " DATA NONE\n", "C:0000", {kUndefined}},
    {"RdataRelocatableKeepsItsRelocation", " BYTE 1,2\nL RDATA L\n", "01 02 C:0000", {kInvalid}},
    {"RdataExternalKeepsItsRelocation", " REF EXT\n RDATA EXT+2\n", "E0000:0000", {kInvalid}},
    {"DataLocationInsideTheDirective", " AORG >100\n DATA $,$\n", "01 00 01 02", {}},
    {"RdataLocationInsideTheDirective", " AORG >100\n RDATA $,$\n", "00 01 02 01", {}},
    {"DataLocationInTheRelocatableSection", " BYTE 1\n DATA $\n", "01 C:0001", {}},
    {"DataCommaAtTheEnd", " DATA 1,\n", "00 01 00 00", {kMissing}},
    {"DataWithoutOperand", " DATA\n", "00 00", {kMissing}},
    {"DataGluedText", " DATA 1.5,2\n", "00 01 00 02", {kSyntax}},
    {"DataBlankEndsTheList", " DATA 1 2\n", "00 01", {}},
    {"RdataMessagesInOrder", " RDATA NONE.X,1\n", "C:0000 01 00", {kUndefined, kInvalid, kSyntax}},
};

INSTANTIATE_TEST_SUITE_P(Words, DataTest, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A string is taken to the end of the line however long the line is.
TEST(DataDirectives, LongString) {
  const std::string hundred(100, 'X');
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += i == 0 ? "58" : " 58";
  EXPECT_EQ(object_code(assemble(" TEXT '" + hundred + "'\n").file("t.mpo")), expected);
  EXPECT_EQ(object_code(assemble(" RTEXT '" + hundred + "\n").file("t.mpo")), expected);
  const AssemblyRun truncated = assemble(" TEXT '" + hundred + "'\n", {"-t"});
  EXPECT_EQ(listing_body(truncated.file("t.lst")),
            std::vector<std::string>{" 0000 58 58 58 58  TEXT '" + std::string(54, 'X')});
}

// A held byte is written as a single-byte field before a word, which goes into a field of
// its own.
TEST(DataDirectives, HeldByteIsFlushedBeforeAWord) {
  const AssemblyRun run = assemble(" BYTE 1\n DATA >203\n BYTE 4\n");
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(object.substr(0, object.find('7', 13)), "K0004NO$IDT  A0000*01B0203*04");
}

// The value a label on a data statement receives, as the cross-reference map shows it.
TEST(DataDirectives, LabelValues) {
  const struct {
    const char* source;
    const char* value;
  } cases[] = {
      {
          " BYTE 9\nL TEXT 'ABC'\n",
          "0001'",
      },
      {
          " BYTE 9\nL TEXT ''\n",
          "0001'",
      },
      {
          " BYTE 9\nL TEXT ABC\n",
          "0001'",
      },
      {
          " BYTE 9\nL RTEXT 'ABC'\n",
          "0003'",
      },
      {
          " BYTE 9\nL RTEXT 'IT''S'\n",
          "0004'",
      },
      {
          " BYTE 9\nL RTEXT -'A'\n",
          "0001'",
      },
      {
          " BYTE 9\nL RTEXT ''\n",
          "0001'",
      },
      {
          " BYTE 9\nL RTEXT ABC\n",
          "0001'",
      },
      {
          " AORG >100\nL RTEXT 'AB'\n",
          "0101 ",
      },
      {
          " BYTE 9\nL BYTE 1,2\n",
          "0001'",
      },
      {
          " BYTE 9\nL RBYTE 1,2\n",
          "0001'",
      },
      {
          " AORG >100\nL DATA 1,2\n",
          "0100 ",
      },
      {
          " BYTE 9\nL RDATA 1,2\n",
          "0001'",
      },
  };
  for (const auto& c : cases) {
    const AssemblyRun run = assemble(c.source, {"-x"});
    const std::string listing = run.file("t.lst");
    EXPECT_EQ(map_value(listing, "L"), c.value) << c.source;
    // The label takes the same value in both passes.
    for (const std::string& message : messages(listing)) {
      EXPECT_NE(message, "Pass1/Pass2 conflict") << c.source;
    }
  }
}

// Untruncated listing: four bytes a line, the first line with the source text, further
// lines with the address of their first byte and no source text.
TEST(DataDirectives, ListingLines) {
  const struct {
    const char* source;
    std::vector<std::string> options;
    std::vector<std::string> listing;
  } cases[] = {
      {" BYTE 1,2,3,4,5\n",
       {},
       {
           " 0000 01 02 03 04  BYTE 1,2,3,4,5",
           " 0004 05          ",
       }},
      {" BYTE 1,2,3,4\n", {}, {" 0000 01 02 03 04  BYTE 1,2,3,4"}},
      {" DATA 1,2,3\n",
       {},
       {
           " 0000 00 01 00 02  DATA 1,2,3",
           " 0004 00 03       ",
       }},
      {" RDATA 1,2\n", {}, {" 0000 01 00 02 00  RDATA 1,2"}},
      {" RTEXT 'ABCDEF'\n",
       {},
       {
           " 0000 46 45 44 43  RTEXT 'ABCDEF'",
           " 0004 42 41       ",
       }},
      {" TEXT 'A\tB'\n", {}, {" 0000 41 09 42     TEXT 'A\tB'"}},
      {" BYTE 1\n TEXT ''\n",
       {},
       {
           " 0000 01           BYTE 1",
           " 0001              TEXT ''",
       }},
      {" BYTE 1\nL RTEXT ''\n",
       {},
       {
           " 0000 01           BYTE 1",
           " 0001             L RTEXT ''",
       }},
      {" TEXT ABC\n",
       {},
       {
           " 0000              TEXT ABC",
           " *********  Syntax error",
       }},
      {" TEXT 'AB',X\n",
       {},
       {
           " 0000 41 42        TEXT 'AB',X",
           " *********  WARNING - Trailing operand(s)",
       }},
      {" BYTE 1,2,3,4,>1FF\n",
       {},
       {
           " 0000 01 02 03 04  BYTE 1,2,3,4,>1FF",
           " 0004 FF          ",
           " *********  WARNING - Value truncated",
       }},
      {" BYTE 1,2,3,4,5\n",
       {"-n"},
       {
           " 0001 0000 01020304  BYTE 1,2,3,4,5",
           "      0004 05       ",
       }},
      {" DATA 1,2,3\n",
       {"-n"},
       {
           " 0001 0000 00010002  DATA 1,2,3",
           "      0004 0003     ",
       }},
  };
  for (const auto& c : cases) {
    const AssemblyRun run = assemble(c.source, c.options);
    EXPECT_EQ(listing_body(run.file("t.lst")), c.listing) << c.source;
  }
}

// Truncation changes the listing only: every byte still reaches the object file.
TEST(DataDirectives, TruncationKeepsEveryByte) {
  const std::string source =
      " BYTE 1,2,3,4,5,6,7,8,9\n"
      " RBYTE 1,2,3,4,5\n"
      " DATA 1,2,3,4,5\n"
      " RDATA 1,2,3\n"
      " TEXT 'ABCDEFGHIJ'\n"
      " RTEXT 'ABCDEFGHIJ'\n";
  const std::string full = object_code(assemble(source).file("t.mpo"));
  EXPECT_EQ(full,
            "01 02 03 04 05 06 07 08 09 10 20 30 40 50 00 01 00 02 00 03 00 04 00 05 "
            "01 00 02 00 03 00 41 42 43 44 45 46 47 48 49 4A 4A 49 48 47 46 45 44 43 42 41");
  for (const char* option : {"-b", "-d", "-t", "-f"}) {
    const AssemblyRun run = assemble(source, {option});
    EXPECT_EQ(object_code(run.file("t.mpo")), full) << option;
    EXPECT_EQ(run.file("t.mpo"), assemble(source).file("t.mpo")) << option;
  }
  EXPECT_EQ(listing_body(assemble(source, {"-f"}).file("t.lst")),
            (std::vector<std::string>{
                " 0000 01 02 03 04  BYTE 1,2,3,4,5,6,7,8,9",
                " 0009 10 20 30 40  RBYTE 1,2,3,4,5",
                " 000E 00 01 00 02  DATA 1,2,3,4,5",
                " 0018 01 00 02 00  RDATA 1,2,3",
                " 001E 41 42 43 44  TEXT 'ABCDEFGHIJ'",
                " 002E 44 43 42 41  RTEXT 'ABCDEFGHIJ'",
            }));
}

// Truncation lasts for its statement only: the statements after it are listed in full
// unless they are truncated themselves, UNL stays in force through a truncated statement,
// and the diagnostics of a truncated statement are still printed.
TEST(DataDirectives, TruncationEndsWithItsStatement) {
  const AssemblyRun run = assemble(
      " BYTE 1,2,3,4,5,6,>1FF\n"
      "L RTEXT 'ABCDEFG',X\n"
      " DATA 1,2,3\n"
      " UNL\n"
      " TEXT 'ABCDEFGH'\n"
      " LIST\n"
      " BYTE 1,2,3,4,5\n",
      {"-bt", "-x"});
  const std::string listing = run.file("t.lst");
  EXPECT_EQ(listing_body(listing), (std::vector<std::string>{
                                       " 0000 01 02 03 04  BYTE 1,2,3,4,5,6,>1FF",
                                       " *********  WARNING - Value truncated",
                                       " 000A 44 43 42 41 L RTEXT 'ABCDEFG',X",
                                       " *********  WARNING - Trailing operand(s)",
                                       " 000E 00 01 00 02  DATA 1,2,3",
                                       " 0012 00 03       ",
                                       " 001C 01 02 03 04  BYTE 1,2,3,4,5",
                                   }));
  EXPECT_EQ(map_value(listing, "L"), "000D'");
}

}  // namespace
}  // namespace kora::testing
