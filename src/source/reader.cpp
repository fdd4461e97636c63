#include "source/reader.h"

#include <algorithm>
#include <cctype>

#include "driver/diagnostics.h"
#include "driver/error_output.h"
#include "driver/options.h"
#include "driver/output_files.h"
#include "driver/pass.h"
#include "output/listing.h"
#include "platform/platform.h"
#include "source/scanner.h"

namespace kora {

void SourceReader::open_source(std::unique_ptr<InputStream> input, const std::string& path) {
  source_file_ = std::make_unique<LineReader>(std::move(input));
  source_path_ = path;
  source_identity_ = files_.identify(path).key;
  copy_files_read_.clear();
  copy_digests_.clear();
  line_from_copy_ = false;
  line_number_ = 0;
}

void SourceReader::rewind_source() {
  if (!source_file_->rewind()) errors_.fatal_file_error("can't read", source_path_);
}

void SourceReader::check_source_still_there() {
  if (files_.identify(source_path_).key != source_identity_) {
    errors_.fatal_file_error("file changed during assembly", source_path_);
  }
}

void SourceReader::close_source() {
  scan_.source_line = kEmptyLine;
  close_copy_file();
  closed_copy_file_.reset();
  source_file_.reset();
}

void SourceReader::start_pass() {
  line_numbers_.start_pass();
  end_of_source_ = false;
  source_lines_read_ = 0;
  copy_files_opened_ = 0;
  line_from_copy_ = false;
  line_number_ = 0;
}

bool SourceReader::read_line(LineReader& reader, const std::string& name) {
  const ReadResult result = reader.read_line(scan_.source_line);
  if (result >= ReadResult::Error) [[unlikely]] {
    fail_reading(result, name);
  }
  return result == ReadResult::Line;
}

void SourceReader::fail_reading(ReadResult result, const std::string& name) {
  switch (result) {
    // A file that cannot be read is not a file that has ended.
    case ReadResult::Error: errors_.fatal_file_error("can't read", name);
    // Pass 2 would get other lines than pass 1 measured.
    case ReadResult::Changed: errors_.fatal_file_error("file changed during assembly", name);
    // Endless bytes without a line feed (/dev/zero).
    default: errors_.fatal_file_error("line too long for memory", name);
  }
}

void SourceReader::read_source_line() {
  scan_.scan_ptr = 0;
  closed_copy_file_.reset();
  bool got_line = false;
  if (line_numbers_.in_copy_file()) {
    got_line = read_line(*copy_file_, copy_name_);
    // An exhausted COPY file hands over to the line after the COPY statement at once.
    if (!got_line) close_copy_file();
  }
  if (!got_line && !read_line(*source_file_, source_path_)) {
    // No line is current behind the last one.
    scan_.source_line = kEmptyLine;
    end_of_source_ = true;
    line_from_copy_ = false;
    line_number_ = 0;
    return;
  }
  // Kept with the line: an END in a COPY file closes it before the line's messages print.
  line_from_copy_ = line_numbers_.in_copy_file();
  line_number_ = line_from_copy_ ? ++copy_lines_read_ : ++source_lines_read_;
  if (pass_.two()) line_numbers_.count_line();
  scan_.next_char();
}

void SourceReader::close_copy_file() {
  if (copy_file_ && pass_.one()) copy_digests_.push_back(copy_file_->take_digests());
  line_numbers_.leave_copy_file();
  // The current line may lie in the file's buffer: the reader goes with the next line.
  closed_copy_file_ = std::move(copy_file_);
}

std::unique_ptr<InputStream> SourceReader::open_copy_file(const std::string& collected,
                                                          const std::string& spelled,
                                                          std::string& opened) {
  // The scanner upper-cases the name; on a file system that tells cases apart, the name
  // as written and the name in lower case are tried as well.
  std::string lower = collected;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string* const spellings[] = {&collected, &spelled, &lower};
  std::vector<const std::string*> names;
  for (const std::string* name : spellings) {
    bool tried = false;
    for (const std::string* earlier : names) tried = tried || *earlier == *name;
    if (!tried) names.push_back(name);
  }
  const auto open_in = [&](const std::string& prefix) -> std::unique_ptr<InputStream> {
    for (const std::string* name : names) {
      std::string path = prefix + *name;
      if (auto input = files_.open_read(path)) {
        opened = std::move(path);
        return input;
      }
    }
    return nullptr;
  };
  for (const std::string_view dir : copy_directories(collected)) {
    std::string prefix(dir);
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    if (auto input = open_in(prefix)) return input;
  }
  return nullptr;
}

std::vector<std::string_view> SourceReader::copy_directories(std::string_view name) const {
  std::vector<std::string_view> dirs{""};
  // A name from the root is not looked for in the include directories.
  if (!name.empty() && name.front() == '/') return dirs;
  for (const std::string& dir : options_.include_dirs) dirs.emplace_back(dir);
  // Last, beside the file that holds the COPY statement, so that a source finds the files
  // next to it from any working directory.
  const std::string_view including = line_file();
  const std::size_t slash = including.rfind('/');
  if (slash != std::string_view::npos) dirs.push_back(including.substr(0, slash + 1));
  return dirs;
}

void SourceReader::directive_copy(Listing& listing) {
  listing.list_now();
  if (line_numbers_.in_copy_file()) diag_.report_error(ERR_NESTED_COPY);
  line_numbers_.number_copy_file();
  const std::size_t start = scan_.scan_ptr - 1;
  std::string name;
  while (scan_.current_char > ' ' && scan_.current_char <= '~') {
    name.push_back(static_cast<char>(scan_.current_char));
    scan_.next_char();
  }
  if (name.empty()) {
    diag_.report_error(ERR_MISSING_OPERAND);
    return;
  }
  std::string opened;
  auto input =
      open_copy_file(name, std::string(scan_.source_line.substr(start, name.size())), opened);
  if (!input) {
    errors_.write("File: " + name + "\n");
    diag_.report_error(ERR_COPY_OPEN, diag_.since(static_cast<std::uint32_t>(start + 1)));
  }
  outputs_.copy_file_opened(opened);
  copy_file_ = std::make_unique<LineReader>(std::move(input));
  // A later read error names the file as it was found.
  copy_name_ = opened;
  if (pass_.two()) {
    // Pass 2 meets the COPY files of pass 1 in the same order, unless the source changed.
    if (copy_files_opened_ == copy_digests_.size()) {
      errors_.fatal_file_error("file changed during assembly", opened);
    }
    copy_file_->check_against(std::move(copy_digests_[copy_files_opened_]));
  }
  ++copy_files_opened_;
  const auto known = std::find(copy_files_read_.begin(), copy_files_read_.end(), opened);
  copy_file_index_ = static_cast<std::size_t>(known - copy_files_read_.begin()) + 1;
  if (known == copy_files_read_.end()) copy_files_read_.push_back(opened);
  copy_lines_read_ = 0;
  line_numbers_.enter_copy_file();
}

void SourceReader::directive_end(Listing& listing) {
  if (line_numbers_.in_copy_file()) {
    // The rest of the COPY file is skipped.
    close_copy_file();
  } else {
    end_of_source_ = true;
  }
  scan_.current_char = 0;
  listing.list_now();
}

}  // namespace kora
