// Fuzz target: the input is split into option letters (its first line), a main source
// and one COPY file named INC (after a line "#COPY"). The whole assembler runs in-process
// on in-memory files; besides not crashing, every run must leave sound outputs.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/assembler.h"
#include "driver/memory_platform.h"
#include "objfile/object_file.h"

namespace {

constexpr std::string_view kCopyMarker = "\n#COPY\n";
constexpr std::string_view kOptionLetters = "bdftlnorxwh";

[[noreturn]] void violated(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant violated: %s\n%s\n", what, detail.c_str());
  std::abort();
}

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
  const std::string_view letters = input.substr(0, first_line == std::string_view::npos ? 0 : first_line);
  std::string_view rest = input.substr(first_line == std::string_view::npos ? 0 : first_line + 1);
  const std::size_t marker = rest.find(kCopyMarker);
  const std::string_view source = rest.substr(0, marker);
  const std::string_view copy =
      marker == std::string_view::npos ? std::string_view() : rest.substr(marker + kCopyMarker.size());

  std::vector<std::string> args;
  if (!letters.empty()) {
    std::string group = "-";
    for (std::size_t i = 0; i < letters.size() && i < 8; ++i) {
      group += kOptionLetters[static_cast<unsigned char>(letters[i]) % kOptionLetters.size()];
    }
    args.push_back(group);
  }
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
  if (abnormal) return 0;
  const auto object = files.files.find("f.mpo");
  if (object != files.files.end()) {
    const kora::objfile::ObjectFile parsed = kora::objfile::read_object_file(object->second);
    if (!parsed.problems.empty()) {
      violated("unsound object file", parsed.problems.front().message + "\n" + object->second);
    }
  }
  const auto listing = files.files.find("f.lst");
  if (listing != files.files.end()) check_listing(listing->second);
  return 0;
}
