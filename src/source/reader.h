// Delivers the lines of a pass: the main source and at most one COPY file at a time,
// with line numbers counted in pass 2; implements COPY and END.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "source/line_numbers.h"
#include "source/line_reader.h"

namespace kora {

class Diagnostics;
class ErrorOutput;
class FileSystem;
class Listing;
class OutputFiles;
class Pass;
class Scanner;
struct Options;

class SourceReader {
 public:
  SourceReader(FileSystem& files, const Options& options, const Pass& pass, Scanner& scan,
               OutputFiles& outputs, ErrorOutput& errors, Diagnostics& diag)
      : files_(files),
        options_(options),
        pass_(pass),
        scan_(scan),
        outputs_(outputs),
        errors_(errors),
        diag_(diag) {}

  void open_source(std::unique_ptr<InputStream> input, const std::string& path);
  void rewind_source();
  // After pass 2: the run ends when the source's path leads to another file than the one
  // read (it was replaced while the run read it).
  void check_source_still_there();
  void close_source();
  void start_pass();

  // Makes the next line of the pass current and loads its first character.
  void read_source_line();
  // Both list their line, which shows the numbers of the line as they stand then.
  void directive_copy(Listing& listing);
  void directive_end(Listing& listing);
  // After a pass: no line is current any more.
  void leave_lines() { line_number_ = 0; }

  // Where the current line was read: the source or COPY file as it was opened and the
  // line's number in that file, counted in both passes; 0 when no line is current (the
  // file is then the source).
  const std::string& line_file() const { return line_from_copy_ ? copy_name_ : source_path_; }
  std::uint32_t line_number_in_file() const { return line_number_; }
  // The current line's file as a number: 0 for the source, n for the nth of copy_files_read;
  // and the file of such a number.
  std::size_t line_file_index() const { return line_from_copy_ ? copy_file_index_ : 0; }
  const std::string& file_at_index(std::size_t index) const {
    return index == 0 ? source_path_ : copy_files_read_[index - 1];
  }
  // Where a COPY file of this name is looked for, in order: the name as given (""), then
  // the include directories as the command line gives them, then the directory of the file
  // that holds the COPY statement.
  std::vector<std::string_view> copy_directories(std::string_view name) const;
  // The source as opened, and every COPY file opened for it, as opened, each once.
  const std::string& source_path() const { return source_path_; }
  const std::vector<std::string>& copy_files_read() const { return copy_files_read_; }
  // The current line's numbers in the listing and the map.
  const LineNumbers& line_numbers() const { return line_numbers_; }
  // The pass has read its last line, or met END in the source.
  bool end_of_source() const { return end_of_source_; }

 private:
  bool read_line(LineReader& reader, const std::string& name);
  [[noreturn, gnu::cold, gnu::noinline]] void fail_reading(ReadResult result,
                                                           const std::string& name);
  // Opens the named COPY file, trying the other spellings, then the include directories,
  // then the directory of the file holding the COPY statement; opened receives the path
  // found.
  std::unique_ptr<InputStream> open_copy_file(const std::string& collected,
                                              const std::string& spelled, std::string& opened);
  void close_copy_file();

  FileSystem& files_;
  const Options& options_;
  const Pass& pass_;
  // The current line is read into the scanner.
  Scanner& scan_;
  // Learns of every COPY file opened, which no output may replace.
  OutputFiles& outputs_;
  ErrorOutput& errors_;
  Diagnostics& diag_;
  std::unique_ptr<LineReader> source_file_;
  std::string source_path_;
  std::unique_ptr<LineReader> copy_file_;
  std::unique_ptr<LineReader> closed_copy_file_;
  std::string copy_name_;
  std::size_t copy_file_index_ = 0;
  std::vector<std::string> copy_files_read_;
  LineNumbers line_numbers_;
  std::string source_identity_;
  // The digests of what each COPY file opened in pass 1 gave, in order; pass 2 checks each
  // COPY file it opens against them.
  std::vector<std::vector<std::uint64_t>> copy_digests_;
  std::size_t copy_files_opened_ = 0;
  // Lines read in this pass from the source and from the current COPY file.
  std::uint32_t source_lines_read_ = 0;
  std::uint32_t copy_lines_read_ = 0;
  bool end_of_source_ = false;
  bool line_from_copy_ = false;
  std::uint32_t line_number_ = 0;
};

}  // namespace kora
