// Fuzz target: the input is split into option letters (its first line), a main source
// and one COPY file named INC (after a line "#COPY"). The whole assembler runs in-process
// on in-memory files, with --diagnostics=gnu; besides not crashing, every run must leave
// sound outputs, and the object file of a run without errors must disassemble to a source
// that assembles to it.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/assembler.h"
#include "dump/disassembler.h"
#include "objfile/module.h"
#include "platform/memory_platform.h"
#include "round_trip.h"

namespace {

constexpr std::string_view kCopyMarker = "\n#COPY\n";
constexpr std::string_view kOptionLetters = "bdftlnorxwh";

using kora::fuzz::violated;

void check_listing(const std::string& listing) {
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string_view line(listing.data() + start, end - start);
    if (!line.empty() && line.front() == '\f') line.remove_prefix(1);
    if (line.size() > 80) violated("listing line longer than 80 characters", std::string(line));
    start = end + 1;
  }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_name_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '$'; }

// The name a line's label field defines, read as the assembler reads it: characters up to
// the first letter or '$' are skipped, then up to six characters of the name count. Empty
// when the line has no label field or no name in it.
std::string label_key(std::string_view line) {
  if (line.empty() || line.front() == '*') return {};
  std::size_t at = 0;
  while (at < line.size() && static_cast<unsigned char>(line[at]) > ' ') {
    const char c = upper(line[at]);
    if ((c >= 'A' && c <= 'Z') || c == '$') break;
    ++at;
  }
  std::string key;
  while (at < line.size() && is_name_char(upper(line[at]))) {
    if (key.size() < 6) key.push_back(upper(line[at]));
    ++at;
  }
  return key;
}

bool contains_word(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && upper(text[i + k]) == word[k]) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// The labels of the lines of a text. False when a line uses its own label behind the
// label field: pass 1 knows the label there already, pass 2 not yet.
bool label_keys(std::string_view text, std::vector<std::string>& keys) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::string key = label_key(line);
    if (!key.empty()) {
      std::size_t field_end = 0;
      while (field_end < line.size() && static_cast<unsigned char>(line[field_end]) > ' ') {
        ++field_end;
      }
      if (contains_word(line.substr(field_end), key)) return false;
      keys.push_back(std::move(key));
    }
    start = end + 1;
  }
  return true;
}

// Every COPY in the source names INC (so both passes read the same lines), and counts how
// many there are. False when some occurrence of the word COPY is anything else.
bool copies_only_inc(std::string_view source, int& copies) {
  copies = 0;
  for (std::size_t i = 0; i + 4 <= source.size(); ++i) {
    if (!contains_word(source.substr(i, 4), "COPY")) continue;
    ++copies;
    std::size_t at = i + 4;
    if (at == source.size() || (source[at] != ' ' && source[at] != '\t')) return false;
    while (at < source.size() && (source[at] == ' ' || source[at] == '\t')) ++at;
    if (!contains_word(source.substr(at, 3), "INC")) return false;
    at += 3;
    if (at < source.size() && static_cast<unsigned char>(source[at]) > ' ') return false;
  }
  return true;
}

// Pass 1 and pass 2 must give every statement the same length and every label the same
// value. Only a label defined twice and an external symbol where a location is decided
// may legitimately differ, and a label used in its own statement; so the check holds for
// sources without REF, without a label defined twice (the COPY file's labels count once
// per COPY) or used on its own line, and reading nothing but INC.
bool passes_must_agree(std::string_view source, std::string_view copy) {
  if (contains_word(source, "REF") || contains_word(copy, "REF")) return false;
  int copies = 0;
  if (!copies_only_inc(source, copies)) return false;
  std::vector<std::string> keys;
  std::vector<std::string> copy_keys;
  if (!label_keys(source, keys) || !label_keys(copy, copy_keys)) return false;
  if (copies > 1 && !copy_keys.empty()) return false;
  keys.insert(keys.end(), copy_keys.begin(), copy_keys.end());
  const std::set<std::string> distinct(keys.begin(), keys.end());
  return distinct.size() == keys.size();
}

// A message line of its own; a source line that holds the same text is listed behind
// the address and byte columns and never starts a line with it.
constexpr std::string_view kConflictLine = " *********  Pass1/Pass2 conflict\n";

bool has_message_line(const std::string& text, std::string_view line) {
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') return true;
  }
  return false;
}

bool recorded_errors(const std::string& err) {
  for (std::size_t at = err.find("Assembly complete "); at != std::string::npos;
       at = err.find("Assembly complete ", at + 1)) {
    if (err.compare(at + 18, 2, "0 ") != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_line = input.find('\n');
  const std::string_view letters =
      input.substr(0, first_line == std::string_view::npos ? 0 : first_line);
  std::string_view rest = input.substr(first_line == std::string_view::npos ? 0 : first_line + 1);
  const std::size_t marker = rest.find(kCopyMarker);
  const std::string_view source = rest.substr(0, marker);
  const std::string_view copy = marker == std::string_view::npos
                                    ? std::string_view()
                                    : rest.substr(marker + kCopyMarker.size());

  std::vector<std::string> args;
  if (!letters.empty()) {
    std::string group = "-";
    for (std::size_t i = 0; i < letters.size() && i < 8; ++i) {
      group += kOptionLetters[static_cast<unsigned char>(letters[i]) % kOptionLetters.size()];
    }
    args.push_back(group);
  }
  // The GNU lines as well, so that every message names its culprit under the fuzzer too.
  args.push_back("--diagnostics=gnu");
  args.push_back("f.asm");

  kora::MemoryFileSystem files;
  files.files["f.asm"] = std::string(source);
  if (marker != std::string_view::npos) files.files["INC"] = std::string(copy);
  std::string out;
  std::string err;
  int status = 0;
  {
    kora::StringOutputStream out_stream(out);
    kora::StringOutputStream err_stream(err);
    kora::FixedClock clock(0);
    kora::Platform platform{files, clock, out_stream, err_stream};
    status = kora::run_assembler(platform, args);
  }

  const bool abnormal = err.find("KORA: Abnormal termination") != std::string::npos;
  const bool failed = abnormal || recorded_errors(err);
  if (status != (failed ? 1 : 0)) violated("exit status does not match the run", err);
  if (abnormal) {
    // A source that ends abnormally puts none of its outputs in place.
    if (files.files.count("f.mpo") != 0 || files.files.count("f.lst") != 0) {
      violated("an output of a failed source was put in place", err);
    }
    return 0;
  }
  const auto object = files.files.find("f.mpo");
  if (object != files.files.end()) {
    std::vector<kora::objfile::Problem> problems;
    const kora::objfile::ObjectFile file =
        kora::objfile::read_object_file(object->second, problems);
    if (!problems.empty()) {
      violated("unsound object file", problems.front().message + "\n" + object->second);
    }
    // What an assembly writes without errors comes back from its disassembly.
    if (!failed) {
      std::string disassembly;
      {
        kora::StringOutputStream out_stream(disassembly);
        kora::dump::disassemble("f.mpo", file.module, out_stream);
      }
      kora::fuzz::check_round_trip(object->second, disassembly);
    }
  }
  const auto listing = files.files.find("f.lst");
  if (listing != files.files.end()) check_listing(listing->second);
  if (passes_must_agree(source, copy)) {
    if (has_message_line(out, kConflictLine) ||
        (listing != files.files.end() && has_message_line(listing->second, kConflictLine))) {
      violated("pass 1 and pass 2 disagree", listing != files.files.end() ? listing->second : out);
    }
  }
  return 0;
}
