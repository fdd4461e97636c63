// Pass 2 takes from pass 1's notes only what the text alone decides: what the symbols have
// become since (defined later, made external, never defined) still shows in the object
// and the diagnostics, and a line other than the one noted ends the notes.
#include "source/pass_one_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

struct NotesCase {
  const char* name;
  const char* source;
  const char* code;  // object_code() of the object file
  std::vector<std::string> messages;
};

void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

class PassTwoTest : public ::testing::TestWithParam<NotesCase> {};

TEST_P(PassTwoTest, TakesTheSymbolsAsTheyNowStand) {
  const NotesCase& c = GetParam();
  const AssemblyRun run = assemble(c.source);
  const std::string object = run.file("t.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(object_code(object), c.code);
  EXPECT_EQ(messages(run.file("t.lst")), c.messages);
}

const NotesCase kCases[] = {
    // BR @ is >8C and the address; NOP is >00.
    {"NameDefinedBelow", " AORG >1000\n BR @LATER\nLATER NOP\n", "8C 10 03 00", {}},
    {"NameDefinedBelowInTheRelocatableSection", " BR @LATER\nLATER NOP\n", "8C C:0003 00", {}},
    // Noted as a name while undefined; REF makes it external, REF number 0.
    {"NameMadeExternalBelow", " BR @EXT\n REF EXT\n", "8C E0000:0000", {}},
    {"NameNeverDefined", " BR @NONE\n", "8C C:0000", {"Undefined symbol"}},
    // The label's fields are noted; the REF below makes it a label of an external.
    {"LabelMadeExternalBelow", "LAB NOP\n REF LAB\n", "00", {"Invalid use of symbol"}},
    // Bytes noted in pass 1 are emitted again, and the label rule still applies.
    {"NotedBytesUnderAMultiplyDefinedLabel",
     "L NOP\nL NOP\n",
     "00 00",
     {"Multiply defined symbol"}},
    // JMP is >E0 and the displacement from behind it: >1000 - >1002.
    {"DisplacementFromTheLocation", " AORG >1000\n JMP >1000\n", "E0 FE", {}},
};

INSTANTIATE_TEST_SUITE_P(Notes, PassTwoTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

NotedFields fields_at(std::uint32_t operands_at) {
  NotedFields fields;
  fields.kind = StatementKind::Instruction;
  fields.instruction = {0x8C, Format::Extended};
  fields.operands_at = operands_at;
  fields.operand_char = '@';
  return fields;
}

TEST(PassOneNotes, ALineOtherThanTheNotedOneEndsTheNotes) {
  PassOneNotes notes;
  notes.start_file();
  notes.note_fields(" BR @A", fields_at(5), false);
  notes.note_fields(" BR @B", fields_at(5), false);
  notes.begin_pass_two();
  ASSERT_NE(notes.next_statement(" BR @A"), nullptr);
  EXPECT_EQ(notes.next_statement(" BR @LONGER"), nullptr);
  // The next line is as noted, but the notes have ended.
  EXPECT_EQ(notes.next_statement(" BR @B"), nullptr);
}

TEST(PassOneNotes, NamesAreFoundByWhereTheyStart) {
  PassOneNotes notes;
  notes.start_file();
  notes.note_fields(" DATA A,B,C", fields_at(6), false);
  notes.note_name({6, 7, ',', 10});
  notes.note_name({8, 9, ',', 11});
  notes.note_name({10, 11, 0, 12});
  notes.note_fields(" DATA D", fields_at(6), false);
  notes.note_name({6, 7, 0, 13});
  notes.begin_pass_two();

  ASSERT_NE(notes.next_statement(" DATA A,B,C"), nullptr);
  // B is not evaluated: its note is passed by, and none is found where no name starts.
  EXPECT_EQ(notes.name_at(7), nullptr);
  const NotedName* c = notes.name_at(10);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->symbol, 12u);
  EXPECT_EQ(c->end, 11u);
  EXPECT_EQ(c->end_char, 0);
  // A statement's notes are its own.
  ASSERT_NE(notes.next_statement(" DATA D"), nullptr);
  const NotedName* d = notes.name_at(6);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->symbol, 13u);
}

}  // namespace
}  // namespace kora::testing
