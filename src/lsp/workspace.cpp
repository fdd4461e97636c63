#include "lsp/workspace.h"

#include <filesystem>

namespace kora::lsp {

std::string Workspace::absolute(const std::string& name) const {
  const std::filesystem::path path(name);
  return (path.is_absolute() ? path : std::filesystem::path(root_) / path)
      .lexically_normal()
      .string();
}

std::string Workspace::name_for_assembler(const std::string& path) const {
  const std::filesystem::path relative =
      std::filesystem::path(path).lexically_relative(std::filesystem::path(root_));
  if (relative.empty() || relative.begin()->string() == "..") return path;
  return relative.string();
}

Workspace::Reassembled Workspace::reassemble(const std::string& path) {
  std::vector<std::string> sources;
  for (const auto& [source, facts] : assemblies_) {
    if (source == path) continue;
    for (const std::string& copy : facts.copy_files) {
      if (absolute(copy) == path) sources.push_back(source);
    }
  }
  if (sources.empty()) sources.push_back(path);
  for (const std::string& source : sources) {
    if (!documents_.is_open(source)) continue;
    const AssemblyRequest request{root_, name_for_assembler(source), config_.options,
                                  config_.include_dirs};
    assemblies_[source] = assemble_for_editor(request, files_, documents_.texts());
  }
  // A document that another source reads as a COPY file is not assembled on its own too.
  std::vector<std::string> dropped;
  for (auto it = assemblies_.begin(); it != assemblies_.end();) {
    if (read_as_copy(it->first)) {
      dropped.push_back(it->first);
      it = assemblies_.erase(it);
    } else {
      ++it;
    }
  }
  return {sources, dropped};
}

bool Workspace::read_as_copy(const std::string& path) const {
  for (const auto& [source, facts] : assemblies_) {
    if (source == path) continue;
    for (const std::string& copy : facts.copy_files) {
      if (absolute(copy) == path) return true;
    }
  }
  return false;
}

const AssemblyFacts* Workspace::facts_of_source(const std::string& path) const {
  const auto found = assemblies_.find(path);
  return found == assemblies_.end() ? nullptr : &found->second;
}

std::vector<const AssemblyFacts*> Workspace::closed_source_facts() {
  return closed_sources_.assemblies(files_, {root_, "", config_.options, config_.include_dirs},
                                    documents_);
}

DocumentFacts Workspace::document_facts(const std::string& path) const {
  if (const AssemblyFacts* own = facts_of_source(path)) {
    for (const auto& [name, text] : own->texts) {
      if (absolute(name) == path) return {own, name, text};
    }
  }
  for (const auto& [source, facts] : assemblies_) {
    for (const auto& [name, text] : facts.texts) {
      if (absolute(name) == path) return {&facts, name, text};
    }
  }
  return {};
}

std::optional<Workspace::NameAt> Workspace::name_at(const DocumentFacts& document,
                                                    std::uint32_t line,
                                                    std::uint32_t character) const {
  if (document.facts == nullptr) return std::nullopt;
  const std::vector<std::string_view> lines = text_lines(document.text);
  if (line >= lines.size()) return std::nullopt;
  for (const SourceToken& token : tokenize_line(lines[line])) {
    if (token.kind != TokenKind::Label && token.kind != TokenKind::Name) continue;
    if (character < token.start || character > token.start + token.length) continue;
    NameAt at{token, significant_name(lines[line].substr(token.start, token.length)), nullptr};
    for (const AssemblySymbol& symbol : document.facts->symbols) {
      if (symbol.name == at.name) at.symbol = &symbol;
    }
    return at;
  }
  return std::nullopt;
}

}  // namespace kora::lsp
