#include "lsp/closed_sources.h"

#include <filesystem>

#include "lsp/overlay_file_system.h"

namespace kora::lsp {
namespace {

// A larger file is no source of the workspace: it is neither assembled nor kept.
constexpr std::size_t kMaxSourceBytes = std::size_t{1} << 24;

// Whether every file the assembly read still holds what it read then.
bool unchanged(const AssemblyFacts& facts, OverlayFileSystem& files) {
  for (const auto& [name, text] : facts.texts) {
    std::string now;
    std::string reason;
    if (!read_whole_file(files, name, kMaxSourceBytes, now, reason) || now != text) return false;
  }
  return true;
}

}  // namespace

std::vector<const AssemblyFacts*> ClosedSources::assemblies(FileSystem& disk,
                                                            const AssemblyRequest& settings,
                                                            const DocumentStore& documents) {
  OverlayFileSystem files(disk, settings.root, documents.texts());
  std::map<std::string, Assembled> now;
  for (const std::string& path : disk.find_files(settings.root, kSuffix, kMaxDepth, kMaxNames)) {
    const std::string plain = std::filesystem::path(path).lexically_normal().string();
    if (documents.is_open(plain)) continue;
    const FileIdentity identity = disk.identify(plain);
    const std::string key = identity.key.empty() ? plain : identity.key;
    if (now.contains(key)) continue;  // a second way to the same file
    const auto cached = cached_.find(key);
    if (cached != cached_.end() && cached->second.path == plain &&
        unchanged(cached->second.facts, files)) {
      now.insert(cached_.extract(cached));  // the same node: its facts stay where they were
      continue;
    }
    std::string text;
    std::string reason;
    if (!read_whole_file(files, plain, kMaxSourceBytes, text, reason)) continue;
    AssemblyRequest request = settings;
    request.source = std::filesystem::path(plain).lexically_relative(settings.root).string();
    now[key] = {plain, assemble_for_editor(request, disk, documents.texts())};
  }
  cached_ = std::move(now);
  std::vector<const AssemblyFacts*> found;
  for (const auto& [key, assembled] : cached_) found.push_back(&assembled.facts);
  return found;
}

}  // namespace kora::lsp
