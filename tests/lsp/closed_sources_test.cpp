// Go to definition from a REF name to the module that hands it out, when that module is not
// open: the workspace's sources found on disk, assembled once and again when they change.
#include "lsp/closed_sources.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lsp/features.h"
#include "platform/memory_platform.h"

namespace kora::lsp {
namespace {

constexpr char kMain[] = "/w/main.asm";
// SEND is a REF name, used on line 3 (column 13).
constexpr char kMainText[] = "       REF  SEND\nSTART  NOP\n       CALL SEND\n";

struct Session {
  MemoryFileSystem disk;
  Workspace workspace{disk};

  Session() {
    disk.files[kMain] = kMainText;
    workspace.set_root("/w");
    workspace.documents().open(kMain, kMainText);
    workspace.reassemble(kMain);
  }
  // Where go to definition on SEND in main.asm leads, as "PATH:LINE:CHARACTER".
  std::string send_definition() {
    const json found = definition(workspace, kMain, 2, 13);
    if (found.is_null()) return "(none)";
    return found["uri"].get<std::string>().substr(7) + ":" +
           std::to_string(found["range"]["start"]["line"].get<int>()) + ":" +
           std::to_string(found["range"]["start"]["character"].get<int>());
  }
};

TEST(ClosedSources, ARefNameLeadsToTheModuleOnDiskThatHandsItOut) {
  Session session;
  // A module that defines SEND without handing it out, one in a hidden directory, one too
  // large to be a source, and the one that hands it out from its COPY file.
  session.disk.files["/w/local.asm"] = "SEND   NOP\n";
  session.disk.files["/w/big.asm"] = "       DEF  SEND\nSEND   NOP\n" + std::string(1 << 24, '\n');
  session.disk.files["/w/.old/io.asm"] = "       DEF  SEND\nSEND   NOP\n";
  session.disk.files["/w/lib/io.asm"] = "       DEF  SEND\n       COPY lib/send.equ\n";
  session.disk.files["/w/lib/send.equ"] = "       NOP\nSEND   RET\n";
  EXPECT_EQ(session.send_definition(), "/w/lib/send.equ:1:0");

  // A change on disk to a file the module read is seen; the options' change is taken too.
  session.disk.files["/w/lib/send.equ"] = "       NOP\n       NOP\nSEND   RET\n";
  EXPECT_EQ(session.send_definition(), "/w/lib/send.equ:2:0");
  session.disk.files.erase("/w/lib/io.asm");
  EXPECT_EQ(session.send_definition(), "/w/main.asm:0:12") << "its own REF line";
}

TEST(ClosedSources, AnUnchangedModuleIsNotAssembledAgain) {
  MemoryFileSystem disk;
  disk.files["/w/a.asm"] = "       DEF  A\nA      NOP\n";
  disk.files["/w/b.asm"] = "       DEF  B\nB      NOP\n";
  ClosedSources sources;
  DocumentStore documents;
  documents.open("/w/b.asm", "an open source is the editor's");
  const AssemblyRequest settings{"/w", "", {}, {}};
  const std::vector<const AssemblyFacts*> first = sources.assemblies(disk, settings, documents);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->texts.begin()->first, "a.asm");
  EXPECT_EQ(sources.assemblies(disk, settings, documents), first);
  // A second name for the same file is the same source.
  disk.symbolic_links["/w/z.asm"] = "/w/a.asm";
  disk.files["/w/z.asm"];
  EXPECT_EQ(sources.assemblies(disk, settings, documents).size(), 1u);
}

}  // namespace
}  // namespace kora::lsp
