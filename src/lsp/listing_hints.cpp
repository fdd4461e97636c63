#include "lsp/features.h"
#include "text/hex.h"

namespace kora::lsp {
namespace {

// The listing's columns in front of each line of the document between two lines (counted
// from 0): the address, then the bytes or a value; by line.
std::map<std::uint32_t, std::string> listing_columns(const Workspace& workspace,
                                                     const std::string& path,
                                                     std::uint32_t first_line,
                                                     std::uint32_t last_line) {
  std::map<std::uint32_t, std::string> columns;
  const DocumentFacts document = workspace.document_facts(path);
  if (document.facts == nullptr) return columns;
  const auto file = document.facts->listing.find(document.name);
  if (file == document.facts->listing.end()) return columns;
  for (auto it = file->second.lower_bound(first_line + 1);
       it != file->second.end() && it->first - 1 <= last_line; ++it) {
    const ListedLine& listed = it->second;
    std::string label;
    if (listed.address) label = hex_word(*listed.address);
    if (listed.value) label = "=" + hex_word(*listed.value);
    if (!listed.bytes.empty()) label += " ";
    for (const std::uint8_t byte : listed.bytes) label += hex_byte(byte);
    if (!label.empty()) columns[it->first - 1] = label;
  }
  return columns;
}

}  // namespace

json listing_hints(const Workspace& workspace, const std::string& path, std::uint32_t first_line,
                   std::uint32_t last_line) {
  json hints = json::array();
  for (const auto& [line, label] : listing_columns(workspace, path, first_line, last_line)) {
    hints.push_back({{"position", position(line, 0)}, {"label", label}, {"paddingRight", true}});
  }
  return hints;
}

json listing_lenses(const Workspace& workspace, const std::string& path) {
  json lenses = json::array();
  for (const auto& [line, label] : listing_columns(workspace, path, 0, UINT32_MAX)) {
    // A lens that only shows: its command does nothing.
    lenses.push_back(
        {{"range", range(line, 0, 0)}, {"command", {{"title", label}, {"command", ""}}}});
  }
  return lenses;
}

}  // namespace kora::lsp
