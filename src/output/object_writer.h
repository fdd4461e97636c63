// The object file (objfile/format.h): tagged fields in records closed by a checksum, and
// the trailer line. Formats what it is given, field by field; without an
// object file it writes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "objfile/format.h"
#include "platform/platform.h"

namespace kora {

class Diagnostics;
struct FileState;

class ObjectWriter {
 public:
  ObjectWriter(Diagnostics& diag, const FileState& file) : diag_(diag), file_(file) {}

  // The object file is owned by the run, which puts it in place once the source is done.
  void open(OutputStream& file) { object_file_ = &file; }

  // Starts the records with the program header: the size of the relocatable section and
  // the program identifier, upper-cased.
  void obj_write_header(std::uint16_t size, std::string_view program_id);
  // A REF field of a name of six characters.
  void obj_write_ref_field(std::string_view name);
  // A DEF or SDEF field, absolute or relocatable by the symbol's flags.
  void obj_write_def_field(std::uint16_t flags, std::uint16_t value, std::string_view name);
  void obj_write_load_address(bool absolute, std::uint16_t address);
  // A code byte: held until the next one pairs with it, or written alone before the next
  // field.
  void obj_write_byte(std::uint8_t byte);
  // A code word: absolute, relocatable, or the REF number ref of an external symbol plus
  // value, by attr.
  void obj_write_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref);
  // Closes the last record, writes the trailer line and closes the file.
  void obj_write_trailer();

 private:
  void obj_put_char(char c);
  void obj_put_hex_byte(std::uint16_t v);
  void obj_put_hex_word(std::uint16_t v);
  void obj_begin_field(char field_tag, std::size_t length);
  void close_record();

  Diagnostics& diag_;
  const FileState& file_;
  OutputStream* object_file_ = nullptr;
  bool obj_byte_pending_ = false;
  std::uint16_t obj_pending_word_ = 0;
  std::uint16_t obj_checksum_ = 0;
  // The longest record and its line end.
  std::array<char, objfile::kLongestRecord + 1> obj_record_buffer_{};
  std::size_t obj_record_length_ = 0;
};

}  // namespace kora
