#include "lsp/assembly_facts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lsp/features.h"
#include "platform/memory_platform.h"

namespace kora::lsp {
namespace {

std::string shown(const AssemblyDiagnostic& d) {
  std::string text = d.place.file + ":" + std::to_string(d.place.line) +
                     (d.place.column ? ":" + std::to_string(*d.place.column) : "") + " " +
                     std::to_string(static_cast<int>(d.severity)) + " " + d.text;
  for (const AssemblyDiagnostic& note : d.notes) text += " | note " + shown(note);
  return text;
}

TEST(GnuDiagnostics, ReadLinesWithAndWithoutColumnsAndTheirNotes) {
  const std::vector<AssemblyDiagnostic> read = parse_gnu_diagnostics(
      "VORTAN8 Assembler, Version PC 4.0\n"
      "t.asm\n"
      "t.asm:3: error: Invalid opcode\n"
      "t.asm:5:8: error: Multiply defined symbol LABEL1\n"
      "inc/a.equ:2:1: note: first defined here\n"
      "dir:x/t.asm:7: warning: Value truncated: 300 is 44\n"
      "t.asm: fatal error: can't read\n"
      "Assembly complete 2 Errors 1 Warnings\n");
  std::vector<std::string> lines;
  for (const AssemblyDiagnostic& d : read) lines.push_back(shown(d));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "t.asm:3 2 Invalid opcode",
                       "t.asm:5:8 2 Multiply defined symbol LABEL1 | note inc/a.equ:2:1 1 first "
                       "defined here",
                       "dir:x/t.asm:7 1 Value truncated: 300 is 44",
                       "t.asm:0 3 can't read",
                   }));
}

// The stream with columns and a note: the message on the culprit's name (not the rest of the
// operands), the note as related information at its own place, in the COPY file it names.
TEST(GnuDiagnostics, PublishedWithTheirNotesAsRelatedInformation) {
  AssemblyFacts facts;
  facts.texts = {{"t.asm", "       COPY inc/a.equ\nSTART  NOP\n       MOV  LABEL1,A\n"},
                 {"inc/a.equ", "LABEL1 EQU  1\n"}};
  facts.diagnostics = parse_gnu_diagnostics(
      "t.asm:3:13: error: Multiply defined symbol LABEL1\n"
      "inc/a.equ:1:1: note: first defined here\n");
  MemoryFileSystem disk;
  Workspace workspace(disk);
  workspace.set_root("/w");
  const auto at = [](int line, int start, int end) {
    return json{{"start", {{"line", line}, {"character", start}}},
                {"end", {{"line", line}, {"character", end}}}};
  };
  const std::map<std::string, json> published = diagnostics_by_file(workspace, facts);
  EXPECT_EQ(published.at("/w/inc/a.equ"), json::array());
  EXPECT_EQ(
      published.at("/w/t.asm"),
      json::array(
          {{{"range", at(2, 12, 18)},
            {"severity", 1},
            {"source", "kora"},
            {"message", "Multiply defined symbol LABEL1"},
            {"relatedInformation",
             json::array({{{"location", {{"uri", "file:///w/inc/a.equ"}, {"range", at(0, 0, 6)}}},
                           {"message", "first defined here"}}})}}}));
}

TEST(AssemblyFacts, OpenBuffersOverTheDiskAndTheListingReadBack) {
  MemoryFileSystem disk;
  disk.files["/w/t.asm"] = "on disk, not read\n";
  disk.files["/w/inc/v.equ"] = "VALUE  EQU  >12\n";
  const std::map<std::string, std::string> buffers = {
      {"/w/t.asm", "       COPY v.equ\nSTART  MOV  %VALUE,A\n       JMP  START\n"}};
  const AssemblyFacts facts = assemble_for_editor({"/w", "t.asm", {"-l"}, {"inc"}}, disk, buffers);
  EXPECT_TRUE(facts.completed);
  EXPECT_TRUE(facts.diagnostics.empty());
  EXPECT_EQ(facts.copy_files, std::vector<std::string>{"inc/v.equ"});
  // MOV %>12,A is 22 12; JMP back over both is E0 FC.
  ASSERT_TRUE(facts.listing.contains("t.asm"));
  const ListedLine& move = facts.listing.at("t.asm").at(2);
  EXPECT_EQ(move.address, 0);
  EXPECT_EQ(move.bytes, (std::vector<std::uint8_t>{0x22, 0x12}));
  EXPECT_EQ(facts.listing.at("inc/v.equ").at(1).value, 0x12);
  std::map<std::string, std::string> symbols;
  for (const AssemblySymbol& s : facts.symbols) {
    std::string places = s.definition->file + ":" + std::to_string(s.definition->line) + ":" +
                         std::to_string(s.definition->column.value_or(0));
    for (const SourcePlace& p : s.references) {
      places +=
          " " + p.file + ":" + std::to_string(p.line) + ":" + std::to_string(p.column.value_or(0));
    }
    symbols[s.name] = places;
  }
  EXPECT_EQ(symbols, (std::map<std::string, std::string>{{"START", "t.asm:2:1 t.asm:3:13"},
                                                         {"VALUE", "inc/v.equ:1:1 t.asm:2:14"}}));
}

}  // namespace
}  // namespace kora::lsp
