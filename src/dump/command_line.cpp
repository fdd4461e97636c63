#include "dump/command_line.h"

#include <memory>
#include <vector>

#include "dump/check.h"
#include "dump/disassembler.h"
#include "dump/dump.h"
#include "objfile/module.h"
#include "objfile/module_sequence.h"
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

// Hands the file to the reader a block at a time; false when it cannot be read.
bool read_through(FileSystem& files, const std::string& name,
                  objfile::ModuleSequenceReader& reader) {
  std::string reason;
  return read_blocks(
      files, name, [&reader](std::string_view block) { return reader.take(block); }, reason);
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
    objfile::ModuleSequenceReader reader([&](const objfile::Problem& problem,
                                             const std::string& member) {
      err.write(problem_line(member.empty() ? name : objfile::module_label(name, member), problem));
    });
    if (!read_through(files, name, reader)) {
      err.write(diagnostic_line({name}, Severity::Error, "cannot read the file"));
      status = kStatusProblem;
      continue;
    }
    const std::vector<objfile::SequencedModule> modules = reader.finish();
    bool sound = reader.sound();
    // A module of a file of several is named by the file and its identifier.
    auto label = [&](const objfile::Module& module) {
      return modules.size() > 1 ? objfile::module_label(name, module) : name;
    };
    for (const objfile::SequencedModule& sequenced : modules) {
      if (!sound) break;
      for (const objfile::Problem& problem : undeclared_references(sequenced.file.module)) {
        err.write(problem_line(label(sequenced.file.module), problem));
        sound = false;
      }
    }
    if (sound && mode == Mode::Disassemble && modules.size() > 1) {
      err.write(diagnostic_line(
          {name}, Severity::Error,
          "holds " + std::to_string(modules.size()) + " modules; --disassemble takes one"));
      sound = false;
    }
    if (!sound) {
      status = kStatusProblem;
      continue;
    }
    for (const objfile::SequencedModule& sequenced : modules) {
      if (mode == Mode::Dump) {
        if (!first_dump) out.write("\n");
        dump_object_file(label(sequenced.file.module), sequenced.file, out);
        first_dump = false;
      } else if (mode == Mode::Disassemble) {
        disassemble(name, sequenced.file.module, out);
      }
    }
  }
  return status;
}

}  // namespace kora::dump
