// The command line: option letters before the first source file, then the source files.
#pragma once

#include <string>
#include <vector>

#include "driver/platform.h"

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
};

struct CommandLine {
  Options options;
  std::vector<std::string> sources;
};

// Scans the option groups, printing the help text and illegal-option messages to err
// as it meets them. An illegal letter leaves no source file, so the caller prints usage.
CommandLine parse_command_line(const std::vector<std::string>& args, OutputStream& err);

void print_help(OutputStream& err);
void print_usage(OutputStream& err);

}  // namespace kora
