// Delivers the lines of a pass: the main source and at most one COPY file at a time,
// with line numbers counted in pass 2; implements COPY and END.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "source/line_reader.h"

namespace kora {

class Assembler;

class SourceReader {
 public:
  explicit SourceReader(Assembler& as) : as_(as) {}

  void open_source(std::unique_ptr<InputStream> input, const std::string& path);
  void rewind_source();
  void close_source();
  void start_pass();

  // Makes the next line of the pass current and loads its first character.
  void read_source_line();
  void directive_copy();
  void directive_end();

  bool end_of_source = false;
  bool in_copy_file = false;
  std::uint32_t source_line_number = 0;
  std::uint32_t copy_line_number = 0;
  std::uint32_t copy_file_number = 0;

 private:
  bool read_line(LineReader& reader, const std::string& name);
  // Opens the named COPY file, trying the other spellings; opened receives the name found.
  std::unique_ptr<InputStream> open_copy_file(const std::string& collected,
                                              const std::string& spelled, std::string& opened);
  void close_copy_file();

  Assembler& as_;
  std::unique_ptr<LineReader> source_file_;
  std::string source_path_;
  std::unique_ptr<LineReader> copy_file_;
  std::string copy_name_;
};

}  // namespace kora
