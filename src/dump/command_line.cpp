#include "dump/command_line.h"

#include <memory>
#include <optional>

#include "dump/check.h"
#include "dump/disassembler.h"
#include "dump/dump.h"
#include "objfile/module.h"
#include "tool/arguments.h"
#include "tool/diagnostic_line.h"
#include "tool/version.h"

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
    "  -h, --help         show this text\n"
    "  --version          show the version\n";

enum class Mode { Dump, Check, Disassemble };

std::optional<std::string> read_file(FileSystem& files, const std::string& name) {
  std::string text;
  std::string reason;
  const auto gather = [&text](std::string_view block) {
    text += block;
    return true;
  };
  if (!read_blocks(files, name, gather, reason)) return std::nullopt;
  return text;
}

// Lines of the file before its trailer line.
std::size_t record_count(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines > 0 ? lines - 1 : 0;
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
  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  while (const std::optional<Argument> argument = scanner.next()) {
    // No option takes a value, so an option is its whole text; a lone "-" names a file.
    const std::string arg(argument->text);
    if (!argument->option || arg == "-") {
      names.push_back(arg);
    } else if (arg == "-h" || arg == kHelpOption) {
      out.write(kUsage);
      return 0;
    } else if (arg == kVersionOption) {
      out.write(version_line("kora-dump"));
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
    const std::optional<std::string> text = read_file(files, name);
    if (!text) {
      err.write(diagnostic_line("kora-dump", {name}, Severity::Error, "cannot read the file"));
      status = kStatusProblem;
      continue;
    }
    const objfile::ObjectFile file = objfile::read_object_file(*text);
    const std::vector<objfile::Problem> problems = object_file_problems(file);
    if (!problems.empty()) {
      for (const objfile::Problem& problem : problems) err.write(problem_line(name, problem));
      status = kStatusProblem;
      continue;
    }
    if (mode == Mode::Dump) {
      if (!first_dump) out.write("\n");
      out.write(dump_object_file(name, file, record_count(*text)));
      first_dump = false;
    } else if (mode == Mode::Disassemble) {
      out.write(disassemble(name, objfile::interpret(file)));
    }
  }
  return status;
}

}  // namespace kora::dump
