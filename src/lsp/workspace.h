// The server's view of the workspace: its root and configuration, the open documents and
// what the latest assembly of each source found.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "lsp/assembly_facts.h"
#include "lsp/closed_sources.h"
#include "lsp/document_store.h"
#include "lsp/source_fields.h"
#include "lsp/workspace_config.h"

namespace kora::lsp {

// A document and the assembly it takes part in: its own, or that of a source that COPYs it.
struct DocumentFacts {
  const AssemblyFacts* facts = nullptr;
  std::string name;  // the document's name as that assembly spells it
  std::string text;  // the document's text as that assembly read it
};

class Workspace {
 public:
  explicit Workspace(FileSystem& files) : files_(files) {}

  void set_root(std::string root) { root_ = std::move(root); }
  const std::string& root() const { return root_; }
  // New options: the closed sources are assembled with them when next asked for.
  void set_config(WorkspaceConfig config) {
    config_ = std::move(config);
    closed_sources_.clear();
  }
  const WorkspaceConfig& config() const { return config_; }
  DocumentStore& documents() { return documents_; }
  const DocumentStore& documents() const { return documents_; }
  FileSystem& files() { return files_; }

  struct Reassembled {
    std::vector<std::string> assembled;  // sources, by absolute path
    // Sources no longer assembled on their own, since another source reads them as COPY files.
    std::vector<std::string> dropped;
  };
  // Assembles what the document's text changes: the document itself, or the sources that
  // read it as a COPY file.
  Reassembled reassemble(const std::string& path);
  // Forgets the assembly of a document that is closed.
  void forget(const std::string& path) { assemblies_.erase(path); }

  const AssemblyFacts* facts_of_source(const std::string& path) const;
  // The assemblies of the sources below the root that are not open, brought up to date.
  std::vector<const AssemblyFacts*> closed_source_facts();
  DocumentFacts document_facts(const std::string& path) const;
  // The absolute path of a file named as an assembly names it.
  std::string absolute(const std::string& name) const;

  // The name token under a position of the document, and the symbol it names, if any.
  struct NameAt {
    SourceToken token;
    std::string name;  // six significant characters
    const AssemblySymbol* symbol = nullptr;
  };
  std::optional<NameAt> name_at(const DocumentFacts& document, std::uint32_t line,
                                std::uint32_t character) const;

 private:
  bool read_as_copy(const std::string& path) const;
  // The name of a path for the assembler: relative to the root when it lies under it.
  std::string name_for_assembler(const std::string& path) const;

  FileSystem& files_;
  std::string root_ = "/";
  WorkspaceConfig config_;
  DocumentStore documents_;
  std::map<std::string, AssemblyFacts> assemblies_;  // by absolute path of the source
  ClosedSources closed_sources_;
};

}  // namespace kora::lsp
