// Fuzz target of the object readers: the input is one byte of options, then up to three
// object files separated by lines "#NEXT". Each file goes through kora-dump --check, the
// dump and the disassembly (but for a file of several modules), and all of them through
// kora-link (the last one as a library with option bit 6, with a symbol file with bit 7),
// in-process on in-memory files. Besides not crashing, every run must keep these promises:
//   - the check, the dump and the disassembly agree on whether a file is sound, with the same
//     messages;
//   - a sound file's disassembly assembles without a message to the same module;
//   - a link that fails leaves the files as they were, and a file the check refuses never
//     links.
// With the option bit 0 set, the checksum of every record line is made right first, so that
// the fuzzer gets past the checksums to the fields behind them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dump/command_line.h"
#include "link/linker.h"
#include "platform/memory_platform.h"
#include "round_trip.h"

namespace {

using kora::fuzz::check_round_trip;
using kora::fuzz::violated;

constexpr std::string_view kNextFile = "\n#NEXT\n";
constexpr std::size_t kMaxFiles = 3;

// A line "...7hhhhF" (a carriage return behind it aside) gets the checksum of the characters
// before the digits.
void repair_checksums(std::string& file) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t start = 0; start < file.size();) {
    std::size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    std::size_t last = end;
    if (last > start && file[last - 1] == '\r') --last;
    if (last - start >= 6 && file[last - 1] == 'F' && file[last - 6] == '7') {
      std::uint16_t sum = 0;
      for (std::size_t i = start; i < last - 5; ++i) {
        sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(file[i]));
      }
      const auto check = static_cast<std::uint16_t>(0x10000 - sum);
      for (int k = 0; k < 4; ++k) file[last - 5 + k] = kDigits[(check >> (12 - 4 * k)) & 0xF];
    }
    start = end + 1;
  }
}

struct DumpRun {
  int status = 0;
  std::string out;
  std::string err;
};

DumpRun run_dump(const std::string& name, const std::string& text,
                 const std::vector<std::string>& args) {
  kora::MemoryFileSystem files;
  files.files[name] = text;
  DumpRun run;
  {
    kora::StringOutputStream out(run.out);
    kora::StringOutputStream err(run.err);
    run.status = kora::dump::run_dump(files, out, err, args);
  }
  return run;
}

// Checks, dumps and disassembles one file; true when it is sound.
bool check_file(const std::string& name, const std::string& text) {
  const DumpRun check = run_dump(name, text, {"--check", name});
  if (check.status != (check.err.empty() ? 0 : 1) || !check.out.empty()) {
    violated("the check's status does not match its messages", check.err);
  }
  const DumpRun dump = run_dump(name, text, {name});
  const DumpRun disassembly = run_dump(name, text, {"--disassemble", name});
  // A sound file of several modules (a library) is dumped but not disassembled.
  const bool several =
      check.status == 0 && disassembly.err.ends_with(" modules; --disassemble takes one\n");
  for (const DumpRun* run : {&dump, &disassembly}) {
    if (several && run == &disassembly) continue;
    if (run->status != check.status || run->err != check.err) {
      violated("the check and the dump disagree", check.err + "---\n" + run->err);
    }
    if (run->out.empty() != (check.status != 0)) violated("output of an unsound file", run->out);
  }
  if (check.status == 0 && !several) check_round_trip(text, disassembly.out);
  return check.status == 0;
}

void check_link(const std::vector<std::string>& names, const std::vector<std::string>& texts,
                std::uint8_t options, bool all_sound) {
  kora::MemoryFileSystem files;
  for (std::size_t i = 0; i < names.size(); ++i) files.files[names[i]] = texts[i];
  const auto before = files.files;
  static const char* const kImages[] = {"out.hex", "out.s19", "out.bin", "out.bin"};
  std::vector<std::string> args = {"-o", kImages[(options >> 1) & 3]};
  if (options & 0x08) args.insert(args.end(), {"--map", "out.map"});
  if (options & 0x10) args.push_back("--allow-overlap");
  if (options & 0x20) args.insert(args.end(), {"--base", ">F000"});
  if (options & 0x80) args.insert(args.end(), {"--symbols", "out.sym"});
  // With bit 6 the last of several files is a library.
  const bool library = (options & 0x40) && names.size() > 1;
  args.insert(args.end(), names.begin(), library ? names.end() - 1 : names.end());
  if (library) args.insert(args.end(), {"--library", names.back()});
  std::string out;
  std::string err;
  int status = 0;
  {
    kora::StringOutputStream out_stream(out);
    kora::StringOutputStream err_stream(err);
    status = kora::link::run_linker(args, files, out_stream, err_stream);
  }
  if (status != 0 && files.files != before) violated("a failed link wrote files", err);
  if (status == 0 && !all_sound) violated("a file the check refuses links", err);
  if (status == 0 && files.files.count(args[1]) == 0) violated("no image", err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> texts;
  while (texts.size() + 1 < kMaxFiles) {
    const std::size_t next = rest.find(kNextFile);
    if (next == std::string_view::npos) break;
    texts.emplace_back(rest.substr(0, next));
    rest.remove_prefix(next + kNextFile.size());
  }
  texts.emplace_back(rest);

  std::vector<std::string> names;
  bool all_sound = true;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (options & 0x01) repair_checksums(texts[i]);
    names.push_back(std::string(1, static_cast<char>('a' + i)) + ".mpo");
    all_sound = check_file(names[i], texts[i]) && all_sound;
  }
  check_link(names, texts, options, all_sound);
  return 0;
}
