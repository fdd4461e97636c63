#include "dump/command_line.h"

#include <memory>
#include <vector>

#include "dump/check.h"
#include "dump/disassembler.h"
#include "dump/dump.h"
#include "objfile/module.h"

namespace kora::dump {
namespace {

constexpr int kStatusProblem = 1;
constexpr int kStatusUsage = 2;

constexpr const char* kUsage =
    "Usage: kora-dump [--check | --disassemble] FILE...\n"
    "  (no option)        show each object file's module: header, references,\n"
    "                     definitions, contents, trailer and a summary\n"
    "  -c, --check        verify every record; one line per problem, silent when sound\n"
    "  -d, --disassemble  write the module's code as source lines (one FILE only)\n"
    "  -h, --help         show this text\n";

enum class Mode { Dump, Check, Disassemble };

// Hands the file to the reader a block at a time; false when it cannot be read.
bool read_through(FileSystem& files, const std::string& name, objfile::ObjectFileReader& reader) {
  std::unique_ptr<InputStream> in = files.open_read(name);
  if (!in) return false;
  constexpr std::size_t kBlock = 1 << 16;
  const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  for (;;) {
    const long n = in->read(buffer.get(), kBlock);
    if (n < 0) return false;
    if (n == 0 || !reader.take({buffer.get(), static_cast<std::size_t>(n)})) return true;
  }
}

int usage_error(OutputStream& err, const std::string& message) {
  err.write("kora-dump: " + message + "\n" + kUsage);
  return kStatusUsage;
}

}  // namespace

int run_dump(FileSystem& files, OutputStream& out, OutputStream& err,
             const std::vector<std::string>& args) {
  Mode mode = Mode::Dump;
  bool mode_given = false;
  std::vector<std::string> names;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "-h" || arg == "--help") {
      out.write(kUsage);
      return 0;
    } else if (arg == "-c" || arg == "--check" || arg == "-d" || arg == "--disassemble") {
      const Mode chosen = arg == "-c" || arg == "--check" ? Mode::Check : Mode::Disassemble;
      if (mode_given && chosen != mode) {
        return usage_error(err, "--check and --disassemble exclude each other");
      }
      mode = chosen;
      mode_given = true;
    } else {
      return usage_error(err, "unknown option '" + arg + "'");
    }
  }
  if (names.empty()) return usage_error(err, "no object file named");
  if (mode == Mode::Disassemble && names.size() > 1) {
    return usage_error(err, "--disassemble takes one object file");
  }

  int status = 0;
  bool first_dump = true;
  for (const std::string& name : names) {
    objfile::ObjectFileReader reader(
        [&](const objfile::Problem& problem) { err.write(problem_line(name, problem)); });
    if (!read_through(files, name, reader)) {
      err.write("kora-dump: " + name + ": error: cannot read the file\n");
      status = kStatusProblem;
      continue;
    }
    const objfile::ObjectFile file = reader.finish();
    bool sound = reader.sound();
    if (sound) {
      for (const objfile::Problem& problem : undeclared_references(file.module)) {
        err.write(problem_line(name, problem));
        sound = false;
      }
    }
    if (!sound) {
      status = kStatusProblem;
      continue;
    }
    if (mode == Mode::Dump) {
      if (!first_dump) out.write("\n");
      dump_object_file(name, file, out);
      first_dump = false;
    } else if (mode == Mode::Disassemble) {
      disassemble(name, file.module, out);
    }
  }
  return status;
}

}  // namespace kora::dump
