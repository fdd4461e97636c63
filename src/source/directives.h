// The directives as a table: for each its name, how its line is listed, and its handler,
// which also tells what value a label on its line takes. A new directive is one row of the
// table and its handler.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "output/listing.h"
#include "symbols/attributes.h"

namespace kora {

class DataDirectives;
class Listing;
class LocationDirectives;
class SourceReader;
class SymbolDirectives;

// The parts whose handlers the table calls: the three directive families, the reader (COPY,
// END) and the listing COPY and END list their line in.
struct DirectiveParts {
  LocationDirectives& locations;
  DataDirectives& data;
  SymbolDirectives& symbols;
  SourceReader& reader;
  Listing& listing;
};

// A directive's handler, called with the scanner on the first character of the operand
// field. Of the two kinds exactly one is set: one returns the value a label on the line
// takes, the other leaves the label the location at the start of the line.
struct DirectiveHandler {
  LabelValue (*gives_label_value)(const DirectiveParts& parts) = nullptr;
  void (*keeps_line_start)(const DirectiveParts& parts) = nullptr;
};

constexpr DirectiveHandler label_from_handler(LabelValue (*handler)(const DirectiveParts& parts)) {
  return {handler, nullptr};
}
constexpr DirectiveHandler label_at_line_start(void (*handler)(const DirectiveParts& parts)) {
  return {nullptr, handler};
}

struct Directive {
  char name[7];  // six characters, space padded
  ListedAs listed;
  DirectiveHandler handler;
  // What it does with operands of constants alone is emit bytes and list them, so pass 2
  // may emit the bytes pass 1 noted instead of running it again.
  bool emits_bytes_alone = false;

  // Runs the handler; the value a label on the line takes, unless it is the line's start.
  std::optional<LabelValue> run(const DirectiveParts& parts) const;
};

// The directive of a name packed as pack_mnemonic packs it, or null.
const Directive* find_directive(std::uint64_t key);

// Every row of the table.
std::span<const Directive> directive_entries();

}  // namespace kora
