// What an object file says, field by field: the module's header, its external references
// and definitions, and its contents as load addresses and data in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objfile/object_file.h"

namespace kora::objfile {

struct Definition {
  std::string name;  // without its padding spaces
  std::uint16_t value = 0;
  bool absolute = false;   // tags 6 and ')'
  bool secondary = false;  // SDEF: tags '(' and ')'
  std::size_t line = 0;
};

struct Content {
  enum class Kind {
    LoadAbsolute,     // 9: data that follows belongs to this absolute address
    LoadRelocatable,  // A: ... to this address of the relocatable section
    Byte,             // *: one byte
    AbsoluteWord,     // B: two bytes, the earlier in the high half
    RelocatableWord,  // C: a word relocated by the module's base
    ExternalWord,     // E: an external's address plus an offset
  };
  Kind kind = Kind::Byte;
  std::uint16_t value = 0;      // address, byte, word or offset
  std::uint16_t reference = 0;  // REF number of an external word
  std::size_t line = 0;
};

struct Module {
  std::string identifier;  // the header's 8 characters
  std::uint16_t relocatable_size = 0;
  std::vector<std::string> references;  // by REF number: the n-th external reference is n
  std::vector<Definition> definitions;
  std::vector<Content> contents;
  Trailer trailer;
};

// Trailing padding spaces of a six-character name removed.
std::string trim_name(const std::string& padded);

// Interprets a file that read without problems.
Module interpret(const ObjectFile& file);

}  // namespace kora::objfile
