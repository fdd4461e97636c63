#include "driver/options.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "tool/arguments.h"
#include "tool/version.h"

namespace kora {
namespace {

void illegal_option(OutputStream& err, std::string_view what) {
  err.write("KORA: illegal option ");
  err.write(what);
  err.put('\n');
  err.flush();
}

// One long option; false when it is not one.
bool take_long_option(const Argument& argument, CommandLine& line) {
  Options& o = line.options;
  const std::optional<std::string_view> value = argument.value;
  if (argument.asks_help() && !value) {
    line.instead = RunInstead::Help;
  } else if (argument.asks_version() && !value) {
    line.instead = RunInstead::Version;
  } else if (argument.name == "--diagnostics" && value == "gnu") {
    o.opt_gnu_diagnostics = true;
  } else if (argument.name == "--diagnostics-caret" && !value) {
    o.opt_diagnostics_caret = true;
  } else if (argument.name == kColourOption && value && colour_when(*value)) {
    o.opt_colour = *colour_when(*value);
  } else if (argument.name == "--deps" && !value) {
    o.opt_deps = true;
  } else if (argument.name == "--symbols" && !value) {
    o.opt_symbols = true;
  } else if (argument.name == "--include-dir" && value && !value->empty()) {
    o.include_dirs.emplace_back(*value);
  } else if (argument.name == "--werror" && !value) {
    o.opt_werror = true;
  } else if (argument.name == "--no-object-on-error" && !value) {
    o.opt_no_object_on_error = true;
  } else if (argument.name == "--quiet" && !value) {
    o.opt_quiet = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void print_help(OutputStream& err) {
  err.write(
      "Options:\n"
      " -b,d,t  Truncate listing for BYTE, DATA, and TEXT\n"
      " -f      Truncate listing for BYTE and DATA and TEXT\n"
      " -l      No listing\n"
      " -n      Lines in listing file\n"
      " -o      No object file\n"
      " -r,x    Cross reference map (r = reduced)\n"
      " -h,?    List help\n"
      " -w      No warnings\n"
      "\n");
  err.flush();
}

void print_long_help(OutputStream& out) {
  print_help(out);
  out.write(
      "Long options:\n"
      " --diagnostics=gnu  Messages also as FILE:LINE:COL: error: MESSAGE on stderr\n"
      " --diagnostics-caret\n"
      "                    Under each, its source line and a caret (on a terminal too)\n"
      " --color=WHEN       Colour them: auto (on a terminal), always or never\n"
      " --include-dir=DIR  Search DIR for COPY files (repeatable)\n"
      " --deps             Make dependency file BASE.d\n"
      " --symbols          Make symbol file BASE.sym of every label\n"
      " --werror           Warnings count as errors for the exit status\n"
      " --no-object-on-error\n"
      "                    No object file for a source with errors\n"
      " --quiet            No banner, file names or summary unless it fails\n"
      " --help             List help\n"
      " --version          Print the version\n"
      " --                 End of options\n"
      "\n");
  out.flush();
}

void print_usage(OutputStream& err) {
  err.write(
      "Usage:\n"
      "  kora [-?bdfhlnortwx] source_file(s)\n"
      "  kora -? | kora -h  (for help)\n");
  err.flush();
}

void print_version(OutputStream& out) {
  out.write("KORA ");
  out.write(kVersion);
  out.put('\n');
  out.flush();
}

CommandLine parse_command_line(const std::vector<std::string>& args, OutputStream& err) {
  CommandLine line;
  Options& o = line.options;
  bool illegal = false;
  // The first source file ends the options: whatever follows it is a source file too.
  ArgumentScanner scanner(args, OptionPlace::BeforeOperands);
  while (const std::optional<Argument> argument = scanner.next()) {
    if (!argument->option) {
      line.sources.emplace_back(argument->text);
      continue;
    }
    if (argument->text.starts_with("--")) {
      if (!take_long_option(*argument, line)) {
        illegal_option(err, argument->text);
        return line;
      }
      if (line.instead != RunInstead::Nothing) return line;
      continue;
    }
    // A group of option letters; "-" alone sets nothing.
    for (const char letter : argument->text.substr(1)) {
      switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'b': o.opt_byte = true; break;
        case 'd': o.opt_data = true; break;
        case 't': o.opt_text = true; break;
        case 'f': o.opt_byte = o.opt_data = o.opt_text = true; break;
        case 'l': o.opt_listing = false; break;
        case 'n': o.opt_line_numbers = true; break;
        case 'o': o.opt_object = false; break;
        case 'r': o.opt_reduced_xref = o.opt_xref = true; break;
        case 'x':
          o.opt_xref = true;
          o.opt_reduced_xref = false;
          break;
        case 'w': o.opt_no_warnings = true; break;
        case 'h':
        case '?': print_help(err); break;
        default: illegal_option(err, std::string_view(&letter, 1)); illegal = true;
      }
    }
    // The rest of a group with an illegal letter is still processed, but no further argument.
    if (illegal) return line;
  }
  return line;
}

}  // namespace kora
