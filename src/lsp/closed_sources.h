// The workspace's sources that are not open, each assembled once as kora run at the root
// would assemble it and kept until a file it read changes: where go to definition looks
// for the module that hands out a REF name when no open source does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lsp/assembly_facts.h"
#include "lsp/document_store.h"

namespace kora::lsp {

class ClosedSources {
 public:
  // Where sources are looked for below the root, bounded so that a workspace rooted in a
  // home directory costs no more than a project.
  static constexpr std::string_view kSuffix = ".asm";
  static constexpr std::size_t kMaxDepth = 8;
  static constexpr std::size_t kMaxNames = 20000;

  // The assemblies of the sources below settings.root that are not open in documents,
  // assembled with the settings' options and include directories where a file they read
  // changed since (or they are new).
  std::vector<const AssemblyFacts*> assemblies(FileSystem& disk, const AssemblyRequest& settings,
                                               const DocumentStore& documents);
  // Forgets every assembly, for options that changed.
  void clear() { cached_.clear(); }

 private:
  struct Assembled {
    std::string path;
    AssemblyFacts facts;
  };
  std::map<std::string, Assembled> cached_;  // by the identity of the source file
};

}  // namespace kora::lsp
