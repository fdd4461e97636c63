// What an object file says, field by field: the module's header, its external references
// and definitions, and its contents as load addresses and data in file order; and the
// reader that builds it from the file's bytes as they come.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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
  enum class Kind : std::uint8_t {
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

// A file read: its module, and the counts its summary shows.
struct ObjectFile {
  Module module;
  std::size_t records = 0;                       // the lines before the trailer line
  std::array<std::size_t, 256> fields_by_tag{};  // by the tag's character code
};

// Reads one object file a piece at a time and builds its module. Every problem is handed to
// the report as soon as it is found, in line order (those of the file as a whole last), so
// nothing of a damaged file is kept; only the module of a sound file is.
class ObjectFileReader : private RecordSink {
 public:
  using Report = std::function<void(const Problem&)>;
  explicit ObjectFileReader(Report report) : report_(std::move(report)) {}

  // The next bytes of the file; false once the reader wants no more.
  bool take(std::string_view bytes) { return records_.take(bytes); }
  // The end of the file: the result, whose module is whole when the file is sound.
  ObjectFile finish();
  bool sound() const { return sound_; }
  // The header's identifier as read, kept when the file is damaged; empty before the header.
  const std::string& identifier() const { return identifier_; }

 private:
  void field(const Field& field) override;
  void trailer(const Trailer& trailer) override;
  void problem(Problem problem) override;
  void check_name(const Field& field);

  Report report_;
  RecordReader records_{*this};
  ObjectFile file_;
  std::size_t fields_ = 0;
  std::unordered_map<std::string, std::size_t> declared_;  // REF and DEF names: their line
  std::string identifier_;
  bool sound_ = true;
};

// A whole file in memory, its problems gathered in order: for tests and fuzz targets.
ObjectFile read_object_file(std::string_view text, std::vector<Problem>& problems);

}  // namespace kora::objfile
