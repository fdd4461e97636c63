#include "driver/options.h"

#include <cctype>
#include <string_view>

#include "tool/version.h"

namespace kora {
namespace {

constexpr std::string_view kIncludeDir = "--include-dir=";

void illegal_option(OutputStream& err, std::string_view what) {
  err.write("KORA: illegal option ");
  err.write(what);
  err.put('\n');
  err.flush();
}

// One long option; false when it is not one.
bool take_long_option(const std::string& argument, CommandLine& line) {
  Options& o = line.options;
  if (argument == "--help") {
    line.instead = RunInstead::Help;
  } else if (argument == "--version") {
    line.instead = RunInstead::Version;
  } else if (argument == "--diagnostics=gnu") {
    o.opt_gnu_diagnostics = true;
  } else if (argument == "--deps") {
    o.opt_deps = true;
  } else if (argument.size() > kIncludeDir.size() &&
             std::string_view(argument).substr(0, kIncludeDir.size()) == kIncludeDir) {
    o.include_dirs.push_back(argument.substr(kIncludeDir.size()));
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
      " --diagnostics=gnu  Messages also as FILE:LINE: error: MESSAGE on stderr\n"
      " --include-dir=DIR  Search DIR for COPY files (repeatable)\n"
      " --deps             Make dependency file BASE.d\n"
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
  std::size_t index = 0;
  bool illegal = false;
  for (; index < args.size() && !args[index].empty() && args[index][0] == '-'; ++index) {
    const std::string& group = args[index];
    if (group.size() >= 2 && group[1] == '-') {
      if (group.size() == 2) {
        // "--" ends the options; whatever follows is a source file.
        ++index;
        break;
      }
      if (!take_long_option(group, line)) {
        illegal_option(err, group);
        return line;
      }
      if (line.instead != RunInstead::Nothing) return line;
      continue;
    }
    for (std::size_t i = 1; i < group.size(); ++i) {
      const char letter = group[i];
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
  line.sources.assign(args.begin() + static_cast<std::ptrdiff_t>(index), args.end());
  return line;
}

}  // namespace kora
