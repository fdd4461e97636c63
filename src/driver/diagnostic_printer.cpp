#include "driver/diagnostic_printer.h"

#include <cstdlib>
#include <vector>

#include "driver/error_output.h"
#include "driver/options.h"
#include "driver/pass.h"
#include "output/listing.h"
#include "source/reader.h"
#include "source/scanner.h"
#include "symbols/symbol_table.h"
#include "text/columns.h"
#include "text/hex.h"
#include "tool/diagnostic_line.h"

namespace kora {
namespace {

std::string hex_value(std::int32_t value, int digits) {
  std::string text = ">";
  append_hex(text, static_cast<std::uint32_t>(value), digits);
  return text;
}

std::string upper_cased(std::string_view text) {
  std::string upper;
  for (const char c : text) upper += static_cast<char>(scanned_char[static_cast<std::uint8_t>(c)]);
  return upper;
}

}  // namespace

void DiagnosticPrinter::print_line_errors(std::span<const LineDiagnostic> line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    print_error_line(line[i], !repeats_earlier_error(line, i));
  }
}

void DiagnosticPrinter::print_error_line(const LineDiagnostic& reported, bool in_gnu_stream) {
  const Diagnostic& row = diagnostic(reported.code);
  const bool warning = row.severity == Severity::Warning;
  if (warning && pass_.list().list_opt_no_warnings) return;
  listing_.list_count_line();
  listing_.list_text(" *********  ", false);
  if (warning) listing_.list_text("WARNING - ", false);
  listing_.list_text(row.message, true);
  if (!options_.opt_gnu_diagnostics || !in_gnu_stream) return;
  const Location where{reader_.line_file(), reader_.line_number_in_file(), reported.at.column};
  errors_.write(diagnostic_line(where, row.severity, gnu_message(reported)));
  if (reported.code == ERR_MULTIPLY_DEFINED) print_definition_note(reported);
}

std::string DiagnosticPrinter::gnu_message(const LineDiagnostic& reported) const {
  std::string message(diagnostic(reported.code).message);
  const std::string_view culprit = culprit_text(reported.at);
  switch (reported.code) {
    case ERR_UNDEFINED_SYMBOL:
    case ERR_INVALID_OPCODE:
      if (!culprit.empty()) message.append(" ").append(culprit);
      break;
    case ERR_MULTIPLY_DEFINED: append_spellings(message, reported); break;
    case ERR_DISPLACEMENT_TOO_BIG:
      message.append(": ").append(culprit).append(" is ");
      message.append(std::to_string(std::abs(reported.value)));
      message.append(reported.value < 0 ? " bytes behind" : " bytes ahead");
      message.append(", the range is -128 to +127");
      break;
    case ERR_VALUE_TRUNCATED:
      // Only a truncated number has a value before and after.
      if (reported.value != reported.kept) {
        message.append(": ").append(hex_value(reported.value, 4));
        message.append(" becomes ").append(hex_value(reported.kept, 2));
      }
      break;
    case ERR_COPY_OPEN: {
      message.append(" ").append(culprit).append(" (looked in:");
      const char* separator = " ";
      for (const std::string_view dir : reader_.copy_directories(culprit)) {
        message.append(separator).append(dir.empty() ? "." : dir);
        separator = ", ";
      }
      message.append(")");
      break;
    }
    default: break;
  }
  return message;
}

void DiagnosticPrinter::append_spellings(std::string& message,
                                         const LineDiagnostic& reported) const {
  const std::string name = without_padding({reported.symbol->name, SymbolTable::symbol_length});
  message.append(" ").append(name);
  // The spellings, this line's and the first definition's, that are more than the name.
  const DefinitionPlace* first = symbols_.first_definition(*reported.symbol);
  std::vector<std::string_view> longer;
  for (const std::string_view spelled :
       {culprit_text(reported.at), first != nullptr ? std::string_view(first->spelling) : ""}) {
    const std::string upper = upper_cased(spelled);
    if (spelled.empty() || upper == name) continue;
    if (!longer.empty() && upper_cased(longer.front()) == upper) continue;
    longer.push_back(spelled);
  }
  if (longer.size() == 1) {
    message.append(" (").append(longer[0]).append(" is the same in its first six characters)");
  } else if (longer.size() == 2) {
    message.append(" (").append(longer[0]).append(" and ").append(longer[1]);
    message.append(" are the same in their first six characters)");
  }
}

void DiagnosticPrinter::print_definition_note(const LineDiagnostic& reported) {
  const DefinitionPlace* first = symbols_.first_definition(*reported.symbol);
  if (first == nullptr) return;
  const Location where{reader_.file_at_index(first->file), first->line, first->column};
  errors_.write(diagnostic_line(where, Severity::Note, "first defined here"));
}

std::string_view DiagnosticPrinter::culprit_text(Culprit at) const {
  const std::string_view line = scan_.source_line;
  if (at.column == 0 || at.column > line.size()) return {};
  return line.substr(at.column - 1, at.length);
}

}  // namespace kora
