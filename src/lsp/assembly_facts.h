// What one assembly of a source found, as plain data for the editor's features: its
// messages as the --diagnostics=gnu stream gives them, the symbols of its cross-reference
// map, each line's address and bytes as the listing shows them, and the files it read.
// The only part of the server that runs the assembler.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tool/diagnostic_line.h"

namespace kora::lsp {

// A place in a file the assembly read: its name as the assembly spelt it, the line
// counted from 1 and, where known, the column counted from 1.
struct SourcePlace {
  std::string file;
  std::uint32_t line = 0;
  std::optional<std::uint32_t> column;
};

struct AssemblyDiagnostic {
  SourcePlace place;  // line 0: the file as a whole
  Severity severity = Severity::Error;
  std::string text;
  std::vector<AssemblyDiagnostic> notes;
};

// A name given a register by EQU ("COUNT EQU R10") is absolute to the assembler; it is told
// apart by its defining line.
enum class SymbolAttribute { Absolute, Relocatable, External, Undefined, Register };

struct AssemblySymbol {
  std::string name;  // the six significant characters, without padding
  std::uint16_t value = 0;
  SymbolAttribute attribute = SymbolAttribute::Undefined;
  std::optional<SourcePlace> definition;
  std::vector<SourcePlace> references;  // in the order of the map
};

// A line as the listing shows it: where it was assembled and what it gave.
struct ListedLine {
  std::optional<std::uint16_t> address;
  std::optional<std::uint16_t> value;  // of a line that lists a value (EQU)
  std::vector<std::uint8_t> bytes;
};

struct AssemblyFacts {
  std::vector<AssemblyDiagnostic> diagnostics;
  std::vector<AssemblySymbol> symbols;  // in the map's order, descending names
  // Listed lines by file and line.
  std::map<std::string, std::map<std::uint32_t, ListedLine>> listing;
  std::vector<std::string> copy_files;  // in the order they were first read
  // The text of every file the assembly read, by its name as the assembly spelt it.
  std::map<std::string, std::string> texts;
  bool completed = false;  // false when a fatal diagnostic ended the assembly
};

struct AssemblyRequest {
  std::string root;    // the directory the assembly runs in
  std::string source;  // the source, relative to root where it lies under it
  std::vector<std::string> options;
  std::vector<std::string> include_dirs;
};

// Assembles the source with the open buffers (absolute path to text) over the files of
// disk.
AssemblyFacts assemble_for_editor(const AssemblyRequest& request, FileSystem& disk,
                                  const std::map<std::string, std::string>& buffers);

// The text of a place's line, as the assembly read it; empty when it has none.
std::string_view line_at(const AssemblyFacts& facts, const SourcePlace& place);

// The message lines of a --diagnostics=gnu stream, notes under the message before them;
// other lines are passed over.
std::vector<AssemblyDiagnostic> parse_gnu_diagnostics(std::string_view stream);

}  // namespace kora::lsp
