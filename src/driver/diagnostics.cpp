#include "driver/diagnostics.h"

#include "driver/assembler.h"

namespace kora {
namespace {

constexpr const char* error_messages[] = {
    "Value truncated",
    "Symbol truncated",
    "Trailing operand(s)",
    "Invalid branch",
    "Overlaping code",
    "Invalid address",
    "Invalid opcode",
    "Undefined symbol",
    "Multiply defined symbol",
    "Invalid symbol",
    "Invalid constant",
    "Invalid expression",
    "Missing operand",
    "Invalid operand(s)",
    "Invalid use of symbol",
    "Reserved symbol",
    "Invalid register value",
    "Divide by 0",
    "Missing )",
    "Syntax error",
    "Displacement too big",
    "Symbol used in both REF and DEF",
    "Operand exceeds range",
    "Pass1/Pass2 conflict",
    "Too many symbols",
    "Nested copy files",
    "Error in opening copy file",
    "Error writing to object file",
    "Error writing to list file",
};

}  // namespace

const char* Diagnostics::message(std::uint16_t code) {
  return code < std::size(error_messages) ? error_messages[code] : "";
}

void Diagnostics::report_error(std::uint16_t code) {
  if (code >= FIRST_FATAL_CODE) {
    // The message goes to standard output, not into the listing.
    as_.options.opt_listing = false;
    print_error_line(code);
    as_.raise_fatal();
  }
  if (!as_.pass.pass_two || line_error_count >= kMaxLineErrors) return;
  line_errors[static_cast<std::size_t>(line_error_count++)] = code;
  if (is_warning(code)) {
    ++warning_count;
  } else {
    ++error_count;
  }
}

void Diagnostics::print_error_line(std::uint16_t code) {
  if (is_warning(code) && as_.pass.list.list_opt_no_warnings) return;
  Listing& listing = as_.listing;
  listing.list_count_line();
  listing.list_text(" *********  ", false);
  if (is_warning(code)) listing.list_text("WARNING - ", false);
  listing.list_text(message(code), true);
  if (as_.options.opt_gnu_diagnostics) as_.write_err(gnu_line(code));
}

std::string Diagnostics::gnu_line(std::uint16_t code) const {
  const SourceReader& reader = as_.reader;
  std::string line = reader.line_file();
  if (reader.line_number_in_file() != 0) {
    line += ':';
    line += std::to_string(reader.line_number_in_file());
  }
  line += is_warning(code)           ? ": warning: "
          : code >= FIRST_FATAL_CODE ? ": fatal error: "
                                     : ": error: ";
  line += message(code);
  line += '\n';
  return line;
}

}  // namespace kora
