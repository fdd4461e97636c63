#include <algorithm>

#include "isa/operand_syntax.h"
#include "lsp/features.h"

namespace kora::lsp {
namespace {

// The range of a place: the name at its column, or the whole line.
json place_range(const AssemblyFacts& facts, const SourcePlace& place, std::size_t name_length) {
  const std::uint32_t line = place.line > 0 ? place.line - 1 : 0;
  if (place.column) {
    const std::uint32_t start = *place.column - 1;
    return range(line, start, start + static_cast<std::uint32_t>(name_length));
  }
  return range(line, 0, static_cast<std::uint32_t>(line_at(facts, place).size()));
}

// The length of the name at a place as it is written there (it may be longer than six).
std::size_t written_length(const AssemblyFacts& facts, const SourcePlace& place,
                           const std::string& name) {
  if (!place.column) return name.size();
  for (const SourceToken& token : name_tokens(line_at(facts, place), name)) {
    if (token.start + 1 == *place.column) return token.length;
  }
  return name.size();
}

json place_location(const Workspace& workspace, const AssemblyFacts& facts,
                    const SourcePlace& place, const std::string& name) {
  return location(uri_of_path(workspace.absolute(place.file)),
                  place_range(facts, place, written_length(facts, place, name)));
}

// The symbol an assembly defines and hands out to other modules by DEF or SDEF.
const AssemblySymbol* handed_out(const AssemblyFacts& module, const std::string& name) {
  bool listed = false;
  for (const auto& [file, text] : module.texts) {
    for (const std::string_view line : text_lines(text)) {
      const std::string operation = operation_name(line);
      if (operation != "DEF" && operation != "SDEF") continue;
      for (const SourceToken& token : tokenize_line(line)) {
        listed = listed || (token.kind == TokenKind::Name &&
                            significant_name(line.substr(token.start, token.length)) == name);
      }
    }
  }
  if (!listed) return nullptr;
  for (const AssemblySymbol& symbol : module.symbols) {
    if (symbol.name == name && symbol.definition && symbol.attribute != SymbolAttribute::External &&
        symbol.attribute != SymbolAttribute::Undefined) {
      return &symbol;
    }
  }
  return nullptr;
}

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '$' || c == '_';
}

}  // namespace

json definition(Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character) {
  const DocumentFacts document = workspace.document_facts(path);
  const auto at = workspace.name_at(document, line, character);
  if (!at || at->symbol == nullptr || !at->symbol->definition) return nullptr;
  if (at->symbol->attribute == SymbolAttribute::External) {
    // A REF name leads to the module that hands it out: an open one, else one on disk.
    const auto entry_in = [&](const std::vector<const AssemblyFacts*>& modules) -> json {
      for (const AssemblyFacts* module : modules) {
        if (const AssemblySymbol* entry = handed_out(*module, at->name)) {
          return place_location(workspace, *module, *entry->definition, entry->name);
        }
      }
      return nullptr;
    };
    std::vector<const AssemblyFacts*> open_modules;
    for (const auto& [source, text] : workspace.documents().texts()) {
      const AssemblyFacts* other = workspace.facts_of_source(source);
      if (other != nullptr && other != document.facts) open_modules.push_back(other);
    }
    json found = entry_in(open_modules);
    if (found.is_null()) found = entry_in(workspace.closed_source_facts());
    if (!found.is_null()) return found;
  }
  return place_location(workspace, *document.facts, *at->symbol->definition, at->name);
}

json references(const Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character, bool include_declaration) {
  const DocumentFacts document = workspace.document_facts(path);
  const auto at = workspace.name_at(document, line, character);
  if (!at || at->symbol == nullptr) return nullptr;
  json locations = json::array();
  if (include_declaration && at->symbol->definition) {
    locations.push_back(
        place_location(workspace, *document.facts, *at->symbol->definition, at->name));
  }
  for (const SourcePlace& place : at->symbol->references) {
    locations.push_back(place_location(workspace, *document.facts, place, at->name));
  }
  return locations;
}

json rename(const Workspace& workspace, const std::string& path, std::uint32_t line,
            std::uint32_t character, const std::string& new_name) {
  const DocumentFacts document = workspace.document_facts(path);
  const auto at = workspace.name_at(document, line, character);
  if (!at || at->symbol == nullptr) {
    throw RequestError{ErrorCode::RequestFailed, "no symbol here to rename"};
  }
  if (new_name.empty() || !is_name_start(new_name.front()) ||
      !std::all_of(new_name.begin(), new_name.end(), is_name_char)) {
    throw RequestError{ErrorCode::RequestFailed, "\"" + new_name + "\" is not a name"};
  }
  const std::string significant = significant_name(new_name);
  if (named_register(padded_name(new_name).c_str()).kind != NamedRegister::None) {
    throw RequestError{ErrorCode::RequestFailed, new_name + " is a register name"};
  }
  for (const AssemblySymbol& other : document.facts->symbols) {
    if (&other != at->symbol && other.name == significant) {
      throw RequestError{ErrorCode::RequestFailed,
                         new_name + " clashes with " + other.name +
                             ": names are the same when their first six characters are"};
    }
  }
  json changes = json::object();
  const auto edit = [&](const SourcePlace& place) {
    if (!place.column) return;
    const std::string uri = uri_of_path(workspace.absolute(place.file));
    if (!changes.contains(uri)) changes[uri] = json::array();
    changes[uri].push_back(
        {{"range",
          place_range(*document.facts, place, written_length(*document.facts, place, at->name))},
         {"newText", new_name}});
  };
  if (at->symbol->definition) edit(*at->symbol->definition);
  for (const SourcePlace& place : at->symbol->references) edit(place);
  return {{"changes", changes}};
}

}  // namespace kora::lsp
