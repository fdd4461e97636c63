#include "source/statement.h"

#include <algorithm>

#include "driver/assembler.h"
#include "source/directives.h"

namespace kora {

void StatementParser::assemble_pass() {
  Scanner& scan = as_.scan;
  SourceReader& reader = as_.reader;
  for (;;) {
    directive = nullptr;
    line_has_label = false;
    as_.location.start_statement();
    as_.diag.start_line();
    reader.read_source_line();
    if (reader.end_of_source) return;
    if (scan.current_char == '*') {
      statement_kind = StatementKind::NoOperation;
    } else {
      if (scan.current_char > ' ') scan_label();
      skip_spaces();
      if (scan.current_char == 0) {
        statement_kind = StatementKind::NoOperation;
      } else {
        scan_operation();
        skip_spaces();
      }
    }
    process_statement();
    if (reader.end_of_source) return;
  }
}

void StatementParser::skip_spaces() {
  as_.scan.next_char_while([](std::uint16_t c) { return c == ' '; });
}

void StatementParser::scan_label() {
  Scanner& scan = as_.scan;
  const ScannedName label = as_.names.scan_name_operand(NAME_DEFINING);
  if (label.kind == NAME_NONE) return;
  label_symbol = as_.names.last_symbol();
  if (scan.current_char > ' ') {
    // Characters that cannot belong to a name: reported only as the line's first code.
    if (as_.diag.line_errors().empty()) as_.diag.report_error(ERR_INVALID_SYMBOL);
    while (scan.current_char > ' ') scan.next_char();
  }
  if (label.kind == NAME_RESERVED) {
    as_.diag.report_error(ERR_RESERVED_SYMBOL);
    return;
  }
  if ((label.attr & ATTR_EXTERNAL) != 0) {
    as_.diag.report_error(ERR_INVALID_USE_OF_SYMBOL);
    return;
  }
  line_has_label = true;
  if (as_.pass.one() && (label.attr & ATTR_DEFINED) == 0) {
    label_symbol->value = as_.location.value();
    label_symbol->flags = label.attr | as_.location.section_attr();
  }
}

void StatementParser::scan_operation() {
  Scanner& scan = as_.scan;
  // The name is packed as it is read, the way pack_mnemonic packs a padded name.
  std::uint64_t key = 0;
  std::size_t count = 0;
  scan.next_char_while([&](std::uint16_t c) {
    if (c <= ' ') return false;
    if (count < 6) key = key << 8 | c;
    ++count;
    return true;
  });
  if (count > 6) {
    statement_kind = StatementKind::Invalid;
    return;
  }
  // Pads to six characters at once: the name moves up, spaces fill the bytes below it.
  constexpr std::uint64_t kSixSpaces = 0x202020202020;
  key = key << (8 * (6 - count)) | kSixSpaces >> (8 * count);
  if (const Instruction* found = lookup_packed_mnemonic(key)) {
    statement_kind = StatementKind::Instruction;
    instruction = *found;
    return;
  }
  directive = find_directive(key);
  if (directive == nullptr) {
    statement_kind = StatementKind::Invalid;
    return;
  }
  statement_kind = StatementKind::Directive;
  as_.location.let_dollar_follow_counter();
}

void StatementParser::process_statement() {
  Listing& listing = as_.listing;
  std::optional<LabelValue> label_value;
  if (statement_kind == StatementKind::Instruction) {
    listing.start_statement(ListedAs::Code);
    as_.encoder.encode_instruction(instruction);
  } else if (statement_kind == StatementKind::Directive) {
    listing.start_statement(directive->listed);
    label_value = directive->run(as_);
  } else {
    // Listed like an EQU whose value is the location when the line has a label.
    listing.start_statement(line_has_label ? ListedAs::Value : ListedAs::Text);
    label_value = finish_no_operation();
    if (statement_kind == StatementKind::Invalid) as_.diag.report_error(ERR_INVALID_OPCODE);
  }
  if (listing.line_byte_count != 0) listing.list_line(listing.line_byte_count);
  if (as_.scan.current_char > ' ') as_.diag.report_error(ERR_TRAILING_OPERANDS);
  if (line_has_label) apply_label_rule(label_value);
  if (!as_.diag.line_errors().empty()) print_line_diagnostics();
}

void StatementParser::apply_label_rule(const std::optional<LabelValue>& label_value) {
  if (as_.pass.one()) {
    if (label_value) {
      // Of two such definitions in pass 1 the later value stands.
      label_symbol->value = label_value->value;
      label_symbol->flags = static_cast<std::uint16_t>((label_symbol->flags & ~ATTR_ABSOLUTE) |
                                                       (label_value->attr & ATTR_ABSOLUTE));
    }
    return;
  }
  const std::uint16_t expected =
      label_value ? label_value->value : as_.location.line_start_location();
  if ((label_symbol->flags & ATTR_FORWARD) == 0) {
    as_.diag.report_error(ERR_MULTIPLY_DEFINED);
  } else if (label_symbol->value != expected) {
    as_.diag.report_error(ERR_PASS_CONFLICT);
  }
  label_symbol->flags &= static_cast<std::uint16_t>(~ATTR_FORWARD);
}

void StatementParser::print_line_diagnostics() {
  const std::span<const DiagnosticCode> codes = as_.diag.line_errors();
  const bool printable = !as_.pass.list().list_opt_no_warnings ||
                         std::any_of(codes.begin(), codes.end(), [](DiagnosticCode code) {
                           return !Diagnostics::is_warning(code);
                         });
  if (printable) {
    Listing& listing = as_.listing;
    if (!as_.options.opt_listing || !listing.list_this_line) listing.list_line(-1);
    if (directive != nullptr && directive->listed == ListedAs::OnlyWithDiagnostics) {
      listing.list_line(0);
    }
  }
  for (const DiagnosticCode code : codes) as_.printer.print_error_line(code);
}

std::optional<LabelValue> StatementParser::finish_no_operation() {
  as_.scan.current_char = 0;
  if (!line_has_label) {
    as_.listing.list_now();
    return std::nullopt;
  }
  // The label rule gives the label the location, which the line shows as its value.
  const LabelValue here = as_.location.here();
  as_.listing.list_value(here.value);
  return here;
}

}  // namespace kora
