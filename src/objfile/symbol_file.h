// The symbol file BASE.sym that `kora --symbols` writes beside BASE.mpo: every label of the
// source with its value and section, so that a linker can give each one its final address.
//   KORA SYMBOLS 0012 DEMO
//   0000 R MAIN
//   0003 A COUNT
// The first line holds the module's relocatable size and its identifier (8 characters, as
// the object file's header has them); then one line a label in name order: the value in
// four hex digits, A for an absolute or R for a relocatable one, and the name. Lines end
// with a line feed. man/kora.1 describes the same format for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "objfile/object_file.h"
#include "text/hex.h"

namespace kora::objfile {

inline constexpr std::string_view kSymbolFileExtension = ".sym";
inline constexpr std::string_view kSymbolFileHeading = "KORA SYMBOLS ";
inline constexpr char kAbsoluteLabel = 'A';
inline constexpr char kRelocatableLabel = 'R';

// The first line, with its line feed.
inline std::string symbol_file_heading(std::uint16_t relocatable_size,
                                       std::string_view identifier) {
  return std::string(kSymbolFileHeading) + hex_word(relocatable_size) + " " +
         std::string(identifier) + "\n";
}

// A label's line, with its line feed.
inline std::string symbol_file_line(std::uint16_t value, bool absolute, std::string_view name) {
  return hex_word(value) + " " + (absolute ? kAbsoluteLabel : kRelocatableLabel) + " " +
         std::string(name) + "\n";
}

struct Label {
  std::string name;
  std::uint16_t value = 0;
  bool absolute = false;
  std::size_t line = 0;
};

struct SymbolFile {
  std::uint16_t relocatable_size = 0;
  std::string identifier;  // 8 characters
  std::vector<Label> labels;
};

// The file's labels; nullopt and the first problem, with its line, when a line is not of
// the format.
std::optional<SymbolFile> read_symbol_file(std::string_view text, Problem& problem);

// "src/demo.sym" for "src/demo.mpo": the path with the extension of its last component
// replaced, or added when it has none.
std::string symbol_file_path(std::string_view object_path);

}  // namespace kora::objfile
