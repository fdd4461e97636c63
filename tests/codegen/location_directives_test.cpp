// AORG, DORG, RORG, BSS, BES and EVEN through whole assemblies: the load-address fields
// they write, the program size in the header, the addresses their lines show, the values
// their labels take and the diagnostics of bad operands.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

// The load-address and data fields of the object file's records, in order, each exactly
// as it stands in its record ("90100", "B0102", "*03"), separated by spaces.
std::string address_and_data_fields(const std::string& object_file) {
  std::string fields;
  for (const std::string& field : object_fields(object_file)) {
    if (std::string("K456()").find(field[0]) != std::string::npos) continue;  // header fields
    if (!fields.empty()) fields += ' ';
    fields += field;
  }
  return fields;
}

// The size of the relocatable section, as the header states it.
std::string program_size(const std::string& object_file) { return object_file.substr(1, 4); }

const char* const kOverlap = " *********  Overlaping code";
const char* const kInvalidExpression = " *********  Invalid expression";
const char* const kMissingOperand = " *********  Missing operand";

struct OriginCase {
  const char* name;
  const char* source;
  const char* size;    // the header's relocatable size
  const char* fields;  // load-address and data fields
  std::vector<std::string> listing;
  std::vector<std::pair<std::string, std::string>> labels;  // name, map value
};

const OriginCase kOriginCases[] = {
    {"AorgSetsAbsoluteOrigin",
     "L AORG >100\n"
     " DATA L\n",
     "0000",
     "90100 B0100",
     {
         " 0100             L AORG >100",
         " 0100 01 00        DATA L",
     },
     {{"L", "0100 "}}},
    {"SectionsContinueAtTheirHighWaterMarks",
     " AORG >100\n"
     " BSS >1F\n"
     " BYTE 7\n"
     " RORG\n"
     " BYTE 1,2\n"
     " AORG\n"
     " BYTE 3\n"
     " RORG\n"
     " BYTE 4\n",
     "0003",
     "90100 9011F *07 A0000 B0102 90120 *03 A0002 *04",
     {
         " 0100              AORG >100",
         " 0100              BSS >1F",
         " 011F 07           BYTE 7",
         " 0000              RORG",
         " 0000 01 02        BYTE 1,2",
         " 0120              AORG",
         " 0120 03           BYTE 3",
         " 0002              RORG",
         " 0002 04           BYTE 4",
     },
     {}},
    {"AorgBelowTheCounterOverlapsAndIsTaken",
     " AORG >100\n"
     " DATA 1\n"
     " AORG >80\n"
     " BYTE 2\n",
     "0000",
     "90100 B0001 90080 *02",
     {
         " 0100              AORG >100",
         " 0100 00 01        DATA 1",
         " 0080              AORG >80",
         kOverlap,
         " 0080 02           BYTE 2",
     },
     {}},
    {"AorgWithoutOperandBelowTheRelocatableCounter",
     " BYTE 1,2,3\n"
     " AORG\n",
     "0003",
     "A0000 B0102 *03 90000",
     {
         " 0000 01 02 03     BYTE 1,2,3",
         " 0000              AORG",
         kOverlap,
     },
     {}},
    {"AorgOfAForwardLabelTakesOriginZero",
     " AORG LAB\n"
     " BYTE 1\n"
     "LAB BYTE 2\n",
     "0000",
     "90000 B0102",
     {
         " 0000              AORG LAB",
         kInvalidExpression,
         " 0000 01           BYTE 1",
         " 0001 02          LAB BYTE 2",
     },
     {{"LAB", "0001 "}}},
    {"AorgOfARelocatableLabelSetsAnAbsoluteOrigin",
     " BYTE 1,2\n"
     "L BYTE 3\n"
     " AORG L+>100\n",
     "0003",
     "A0000 B0102 *03 90102",
     {
         " 0000 01 02        BYTE 1,2",
         " 0002 03          L BYTE 3",
         " 0102              AORG L+>100",
     },
     {{"L", "0002'"}}},
    {"AorgOfAnUndefinedSymbol",
     " AORG NONE\n",
     "0000",
     "90000",
     {
         " 0000              AORG NONE",
         " *********  Undefined symbol",
         kInvalidExpression,
     },
     {}},
    {"DummySectionWritesNothingAndRorgResumesOutput",
     " AORG >100\n"
     " BYTE 1\n"
     "X DORG >2000\n"
     "Y BYTE 2,3\n"
     " BSS 4\n"
     " EVEN 8\n"
     " RORG >10\n"
     " BYTE 5\n"
     " DATA X,Y\n",
     "0015",
     "90100 *01 A0010 *05 B2000 B2000",
     {
         " 0100              AORG >100",
         " 0100 01           BYTE 1",
         " 2000             X DORG >2000",
         " 2000 02 03       Y BYTE 2,3",
         " 2002              BSS 4",
         " 2008              EVEN 8",
         " 0010              RORG >10",
         " 0010 05           BYTE 5",
         " 0011 20 00 20 00  DATA X,Y",
     },
     {{"X", "2000 "}, {"Y", "2000 "}}},
    {"DummyCounterCountsForTheAbsoluteSection",
     " AORG >100\n"
     " DORG >2000\n"
     " BYTE 1\n"
     " AORG >200\n"
     " AORG\n",
     "0000",
     "90100 90200 92001",
     {
         " 0100              AORG >100",
         " 2000              DORG >2000",
         " 2000 01           BYTE 1",
         " 0200              AORG >200",
         kOverlap,
         " 2001              AORG",
     },
     {}},
    {"DummySectionInRelocatableSectionRaisesItsMark",
     " BYTE 1,2,3\n"
     "D DORG >50\n"
     " BYTE 4,5\n"
     " RORG\n"
     " BYTE 6\n",
     "0053",
     "A0000 B0102 *03 A0052 *06",
     {
         " 0000 01 02 03     BYTE 1,2,3",
         " 0050             D DORG >50",
         " 0050 04 05        BYTE 4,5",
         " 0052              RORG",
         " 0052 06           BYTE 6",
     },
     {{"D", "0050'"}}},
    {"ByteHeldBeforeDummySectionReachesTheTrailer",
     " BYTE 1\n"
     " DORG >40\n"
     " BYTE 2\n",
     "0041",
     "A0000 *01",
     {
         " 0000 01           BYTE 1",
         " 0040              DORG >40",
         " 0040 02           BYTE 2",
     },
     {}},
    {"DorgWithoutOperand",
     " AORG >100\n"
     " DORG\n"
     " BYTE 1\n",
     "0000",
     "90100",
     {
         " 0100              AORG >100",
         " 0000              DORG",
         kMissingOperand,
         " 0000 01           BYTE 1",
     },
     {}},
    {"DorgOfAForwardLabel",
     " DORG LAB\n"
     "LAB BYTE 1\n",
     "0001",
     "A0000",
     {
         " 0000              DORG LAB",
         kInvalidExpression,
         " 0000 01          LAB BYTE 1",
     },
     {{"LAB", "0000'"}}},
    {"RorgSetsRelocatableOrigin",
     " AORG >100\n"
     "L RORG >30\n"
     " DATA L\n",
     "0032",
     "90100 A0030 C0030",
     {
         " 0100              AORG >100",
         " 0030             L RORG >30",
         " 0030 00 30        DATA L",
     },
     {{"L", "0030'"}}},
    {"RorgOfAForwardLabel",
     " RORG LAB\n"
     "LAB BYTE 1\n",
     "0001",
     "A0000 *01",
     {
         " 0000              RORG LAB",
         kInvalidExpression,
         " 0000 01          LAB BYTE 1",
     },
     {{"LAB", "0000'"}}},
    {"RorgBackwardsIsNoOverlap",
     " BYTE 1,2\n"
     " RORG 0\n",
     "0002",
     "A0000 B0102 A0000",
     {
         " 0000 01 02        BYTE 1,2",
         " 0000              RORG 0",
     },
     {}},
    {"HeaderSizeIsTheRelocatableMarkNotTheLastSection",
     " RORG >10\n"
     " BYTE 1\n"
     " RORG 0\n"
     " BYTE 2\n"
     " AORG >100\n",
     "0011",
     "A0010 *01 A0000 *02 90100",
     {
         " 0010              RORG >10",
         " 0010 01           BYTE 1",
         " 0000              RORG 0",
         " 0000 02           BYTE 2",
         " 0100              AORG >100",
     },
     {}},
    {"BssAndBesInTheAbsoluteSection",
     " AORG >100\n"
     "B1 BSS 10\n"
     "B2 BES 10\n"
     " BYTE 1\n",
     "0000",
     "90100 9010A 90114 *01",
     {
         " 0100              AORG >100",
         " 0100             B1 BSS 10",
         " 0114             B2 BES 10",
         " 0114 01           BYTE 1",
     },
     {{"B1", "0100 "}, {"B2", "0114 "}}},
    {"BssAndBesInTheRelocatableSection",
     "S1 BSS 3\n"
     "S2 BES 2\n"
     " BYTE 1\n",
     "0006",
     "A0003 A0005 *01",
     {
         " 0000             S1 BSS 3",
         " 0005             S2 BES 2",
         " 0005 01           BYTE 1",
     },
     {{"S1", "0000'"}, {"S2", "0005'"}}},
    {"BssWithoutOperandReservesNothing",
     " AORG >100\n"
     "L BSS\n"
     " BYTE 1\n",
     "0000",
     "90100 90100 *01",
     {
         " 0100              AORG >100",
         " 0100             L BSS",
         kMissingOperand,
         kInvalidExpression,
         " 0100 01           BYTE 1",
     },
     {{"L", "0100 "}}},
    {"BesWithoutOperandReservesNothing",
     " AORG >100\n"
     "L BES\n",
     "0000",
     "90100 90100",
     {
         " 0100              AORG >100",
         " 0100             L BES",
         kMissingOperand,
         kInvalidExpression,
     },
     {{"L", "0100 "}}},
    {"BssWrapsAtTheTopOfMemory",
     " AORG >FFF0\n"
     "L BSS >20\n"
     " BYTE 1\n",
     "0000",
     "9FFF0 90010 *01",
     {
         " FFF0              AORG >FFF0",
         " FFF0             L BSS >20",
         " 0010 01           BYTE 1",
     },
     {{"L", "FFF0 "}}},
    {"EvenWithoutOperandPadsOddAddressesOnly",
     " AORG >100\n"
     " BYTE 1\n"
     "E1 EVEN\n"
     " BYTE 2,3\n"
     "E2 EVEN\n"
     " DATA E1,E2\n",
     "0000",
     "90100 B0100 B0203 B0102 B0104",
     {
         " 0100              AORG >100",
         " 0100 01           BYTE 1",
         " 0102             E1 EVEN",
         " 0102 02 03        BYTE 2,3",
         " 0104             E2 EVEN",
         " 0104 01 02 01 04  DATA E1,E2",
     },
     {{"E1", "0102 "}, {"E2", "0104 "}}},
    {"EvenAtTheTopWrapsToZero",
     " AORG >FFFF\n"
     "W EVEN\n",
     "0000",
     "9FFFF *00",
     {
         " FFFF              AORG >FFFF",
         " 0000             W EVEN",
     },
     {{"W", "0000 "}}},
    {"EvenPadByteIsHeldForTheNextByte",
     " AORG >101\n"
     " EVEN\n"
     " BYTE 5\n",
     "0000",
     "90101 B0005",
     {
         " 0101              AORG >101",
         " 0102              EVEN",
         " 0102 05           BYTE 5",
     },
     {}},
    {"EvenPadByteIsCodeBeforeAnyOrigin",
     " DORG 1\n"
     " EVEN\n",
     "0002",
     "A0000",
     {
         " 0001              DORG 1",
         " 0002              EVEN",
     },
     {}},
    {"EvenWithOperandAlignsWithoutBytes",
     " AORG >101\n"
     "A4 EVEN 4\n"
     "B4 EVEN 4\n"
     " RORG 1\n"
     "C4 EVEN 4\n"
     " EVEN 3\n",
     "0006",
     "90101 90104 90104 A0001 A0004 A0006",
     {
         " 0101              AORG >101",
         " 0104             A4 EVEN 4",
         " 0104             B4 EVEN 4",
         " 0001              RORG 1",
         " 0004             C4 EVEN 4",
         " 0006              EVEN 3",
     },
     {{"A4", "0104 "}, {"B4", "0104 "}, {"C4", "0004'"}}},
    {"EvenWithOperandIsAnOrigin",
     " EVEN 2\n"
     " BYTE 1\n",
     "0001",
     "A0000 *01",
     {
         " 0000              EVEN 2",
         " 0000 01           BYTE 1",
     },
     {}},
    {"EvenZeroLeavesTheCounter",
     " AORG >101\n"
     " EVEN 0\n",
     "0000",
     "90101 90101",
     {
         " 0101              AORG >101",
         " 0101              EVEN 0",
         kInvalidExpression,
     },
     {}},
    {"EvenOfAForwardSymbolAlignsToOne",
     " AORG >101\n"
     " EVEN N\n"
     "N EQU 4\n",
     "0000",
     "90101 90101",
     {
         " 0101              AORG >101",
         " 0101              EVEN N",
         kInvalidExpression,
         "      0004        N EQU 4",
     },
     {}},
    {"EvenPastTheTopWrapsToZero",
     " AORG >FFF1\n"
     "W EVEN >100\n"
     " BYTE 1\n",
     "0000",
     "9FFF1 90000 *01",
     {
         " FFF1              AORG >FFF1",
         " 0000             W EVEN >100",
         " 0000 01           BYTE 1",
     },
     {{"W", "0000 "}}},
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

class OriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginTest, FieldsListingAndLabels) {
  const OriginCase& c = GetParam();
  const AssemblyRun run = assemble(c.source, {"-x"});
  const std::string object = run.file("t.mpo");
  const std::string listing = run.file("t.lst");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(program_size(object), c.size);
  EXPECT_EQ(address_and_data_fields(object), c.fields);
  EXPECT_EQ(listing_body(listing), c.listing);
  for (const auto& [label, value] : c.labels) {
    EXPECT_EQ(map_value(listing, label), value) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(LocationDirectives, OriginTest, ::testing::ValuesIn(kOriginCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The summary counts the diagnostics of the second pass only, once each.
TEST(LocationDirectives, DiagnosticsAreCountedOnce) {
  const struct {
    const char* source;
    const char* summary;
  } cases[] = {
      {
          " AORG >100\n AORG >80\n",
          "Assembly complete 1 Errors 0 Warnings",
      },
      {
          " BSS\n",
          "Assembly complete 2 Errors 0 Warnings",
      },
      {
          " AORG LAB\nLAB EVEN 0\n",
          "Assembly complete 2 Errors 0 Warnings",
      },
      {
          " AORG >100\n BSS 4\n BES 4\n EVEN 4\n RORG\n DORG >10\n",
          "Assembly complete 0 Errors 0 Warnings",
      },
  };
  for (const auto& c : cases) {
    const AssemblyRun run = assemble(c.source);
    EXPECT_NE(run.err.find(c.summary), std::string::npos) << c.source << run.err;
  }
}

// The origin flag and the object switch start afresh with every source file.
TEST(LocationDirectives, EachFileStartsWithoutOrigin) {
  const AssemblyRun run = run_kora({{"a.asm", " AORG >100\n BYTE 1\n"},
                                    {"b.asm", " BYTE 2\n"},
                                    {"c.asm", " DORG 0\n BYTE 3\n"},
                                    {"d.asm", " BYTE 4\n"}},
                                   {"a.asm", "b.asm", "c.asm", "d.asm"});
  EXPECT_EQ(address_and_data_fields(run.file("a.mpo")), "90100 *01");
  EXPECT_EQ(address_and_data_fields(run.file("b.mpo")), "A0000 *02");
  EXPECT_EQ(address_and_data_fields(run.file("c.mpo")), "A0000");
  EXPECT_EQ(address_and_data_fields(run.file("d.mpo")), "A0000 *04");
}

// Without an object file the directives still move the counter, and nothing is written.
TEST(LocationDirectives, NoObjectFileStillAssembles) {
  const AssemblyRun run = assemble(" AORG >100\n BYTE 1\n RORG\n BYTE 2\n", {"-o"});
  EXPECT_EQ(run.file("t.mpo"), "");
  EXPECT_EQ(listing_body(run.file("t.lst")), (std::vector<std::string>{
                                                 " 0100              AORG >100",
                                                 " 0100 01           BYTE 1",
                                                 " 0000              RORG",
                                                 " 0000 02           BYTE 2",
                                             }));
}

}  // namespace
}  // namespace kora::testing
