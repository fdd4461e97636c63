// The command line: option letters and long options before the first source file, then
// the source files.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora {

struct Options {
  bool opt_object = true;   // write the object file
  bool opt_listing = true;  // write the listing file; a fatal diagnostic clears it
  bool opt_byte = false;    // truncate the listing of BYTE and RBYTE
  bool opt_data = false;    // truncate the listing of DATA and RDATA
  bool opt_text = false;    // truncate the listing of TEXT and RTEXT
  bool opt_reduced_xref = false;
  bool opt_xref = false;
  bool opt_no_warnings = false;
  bool opt_line_numbers = false;
  // The long options.
  bool opt_gnu_diagnostics = false;       // --diagnostics=gnu: FILE:LINE lines on stderr too
  bool opt_deps = false;                  // --deps: a make dependency file per source
  bool opt_symbols = false;               // --symbols: a symbol file per source
  std::vector<std::string> include_dirs;  // --include-dir=DIR, in command-line order
  bool opt_werror = false;                // --werror: warnings fail the run as errors do
  bool opt_no_object_on_error = false;    // --no-object-on-error: a failed source keeps none
  bool opt_quiet = false;                 // --quiet: nothing on standard error but messages
};

// What a long option asks of the run instead of assembling.
enum class RunInstead { Nothing, Help, Version };

struct CommandLine {
  Options options;
  std::vector<std::string> sources;
  RunInstead instead = RunInstead::Nothing;  // --help or --version ended the scan
};

// Scans the option groups and long options, printing the help text and illegal-option
// messages to err as it meets them. An illegal option leaves no source file, so the
// caller prints usage; --help and --version end the scan and are left to the caller.
CommandLine parse_command_line(const std::vector<std::string>& args, OutputStream& err);

void print_help(OutputStream& err);
// The help text, then the long options (--help, on standard output).
void print_long_help(OutputStream& out);
void print_usage(OutputStream& err);
// "KORA PC 4.0".
void print_version(OutputStream& out);

}  // namespace kora
