#include "driver/options.h"

#include <cctype>

namespace kora {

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

void print_usage(OutputStream& err) {
  err.write(
      "Usage:\n"
      "  kora [-?bdfhlnortwx] source_file(s)\n"
      "  kora -? | kora -h  (for help)\n");
  err.flush();
}

CommandLine parse_command_line(const std::vector<std::string>& args, OutputStream& err) {
  CommandLine line;
  Options& o = line.options;
  std::size_t index = 0;
  bool illegal = false;
  for (; index < args.size() && !args[index].empty() && args[index][0] == '-'; ++index) {
    const std::string& group = args[index];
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
        default:
          err.write("KORA: illegal option ");
          err.put(letter);
          err.put('\n');
          err.flush();
          illegal = true;
      }
    }
    // The rest of a group with an illegal letter is still processed, but no further argument.
    if (illegal) return line;
  }
  line.sources.assign(args.begin() + static_cast<std::ptrdiff_t>(index), args.end());
  return line;
}

}  // namespace kora
