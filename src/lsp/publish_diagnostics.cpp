#include <algorithm>

#include "lsp/features.h"
#include "lsp/source_fields.h"

namespace kora::lsp {
namespace {

// The line of a place (1-based) as a range: the name, number or string that starts at the
// column (a culprit inside an operand field), else up to the end of the field there, or
// the whole line when no column is known.
json place_range(const AssemblyFacts& facts, const SourcePlace& place) {
  const std::uint32_t line = place.line > 0 ? place.line - 1 : 0;
  const std::string_view text = line_at(facts, place);
  const auto length = static_cast<std::uint32_t>(text.size());
  if (!place.column) return range(line, 0, length);
  const std::uint32_t start = std::min(*place.column - 1, length);
  for (const SourceToken& token : tokenize_line(text)) {
    if (token.start == start && token.kind != TokenKind::Comment) {
      return range(line, start, start + token.length);
    }
  }
  std::uint32_t end = start;
  while (end < length && text[end] != ' ' && text[end] != '\t') ++end;
  return range(line, start, std::max(end, start + 1));
}

int severity_number(Severity severity) { return severity == Severity::Warning ? 2 : 1; }

}  // namespace

std::map<std::string, json> diagnostics_by_file(const Workspace& workspace,
                                                const AssemblyFacts& facts) {
  std::map<std::string, json> by_file;
  for (const auto& [name, text] : facts.texts) by_file[workspace.absolute(name)] = json::array();
  for (const AssemblyDiagnostic& diagnostic : facts.diagnostics) {
    json published = {{"range", place_range(facts, diagnostic.place)},
                      {"severity", severity_number(diagnostic.severity)},
                      {"source", "kora"},
                      {"message", diagnostic.text}};
    if (!diagnostic.notes.empty()) {
      json related = json::array();
      for (const AssemblyDiagnostic& note : diagnostic.notes) {
        related.push_back({{"location", location(uri_of_path(workspace.absolute(note.place.file)),
                                                 place_range(facts, note.place))},
                           {"message", note.text}});
      }
      published["relatedInformation"] = std::move(related);
    }
    json& list = by_file[workspace.absolute(diagnostic.place.file)];
    if (list.is_null()) list = json::array();
    list.push_back(std::move(published));
  }
  return by_file;
}

}  // namespace kora::lsp
