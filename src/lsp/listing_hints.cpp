#include "lsp/features.h"
#include "text/hex.h"

namespace kora::lsp {

json listing_hints(const Workspace& workspace, const std::string& path, std::uint32_t first_line,
                   std::uint32_t last_line) {
  json hints = json::array();
  const DocumentFacts document = workspace.document_facts(path);
  if (document.facts == nullptr) return hints;
  const auto file = document.facts->listing.find(document.name);
  if (file == document.facts->listing.end()) return hints;
  // The listing's columns in front of each line: the address, then the bytes or a value.
  for (auto it = file->second.lower_bound(first_line + 1);
       it != file->second.end() && it->first <= last_line + 1; ++it) {
    const ListedLine& listed = it->second;
    std::string label;
    if (listed.address) label = hex_word(*listed.address);
    if (listed.value) label = "=" + hex_word(*listed.value);
    if (!listed.bytes.empty()) label += " ";
    for (const std::uint8_t byte : listed.bytes) label += hex_byte(byte);
    if (label.empty()) continue;
    hints.push_back(
        {{"position", position(it->first - 1, 0)}, {"label", label}, {"paddingRight", true}});
  }
  return hints;
}

}  // namespace kora::lsp
