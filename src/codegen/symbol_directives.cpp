#include "codegen/symbol_directives.h"

#include "driver/assembler.h"

namespace kora {

LabelValue SymbolDirectives::directive_equ() {
  ExpressionEvaluator& expr = as_.expr;
  expr.evaluate_operand();
  LabelValue label{expr.expr_value, expr.expr_attr};
  if ((label.attr & ATTR_FORWARD) != 0) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    label.value = 0;
  }
  as_.listing.list_value(label.value);
  return label;
}

void SymbolDirectives::directive_def(std::uint16_t flag_bits) {
  do {
    const ScannedName name = as_.names.scan_name_operand(NAME_NONE);
    // A name that cannot be scanned stops the list, and the line is not listed.
    if (name.kind == NAME_NONE) return;
    const bool external = (name.attr & ATTR_EXTERNAL) != 0;
    if (as_.pass.one()) {
      if (name.kind == NAME_SYMBOL && !external) as_.names.last_symbol()->flags |= flag_bits;
    } else if (name.kind == NAME_RESERVED) {
      as_.diag.report_error(ERR_RESERVED_SYMBOL);
    } else if (external) {
      as_.diag.report_error(ERR_REF_AND_DEF);
    } else if ((name.attr & ATTR_DEFINED) == 0) {
      as_.diag.report_error(ERR_UNDEFINED_SYMBOL);
    }
  } while (as_.data.next_operand());
  as_.listing.list_now();
}

void SymbolDirectives::directive_ref() {
  do {
    const ScannedName name = as_.names.scan_name_operand(NAME_DEFINING);
    if (name.kind == NAME_NONE) return;
    const bool declared_def = (name.attr & ATTR_DEF) != 0;
    if (as_.pass.one()) {
      if (name.kind == NAME_SYMBOL && !declared_def) {
        as_.names.last_symbol()->flags |= ATTR_EXTERNAL | ATTR_DEFINED;
      }
    } else if (name.kind == NAME_RESERVED) {
      as_.diag.report_error(ERR_RESERVED_SYMBOL);
    } else if (declared_def) {
      as_.diag.report_error(ERR_REF_AND_DEF);
    }
  } while (as_.data.next_operand());
  as_.listing.list_now();
}

void SymbolDirectives::directive_idt() {
  FileState& file = as_.file;
  const int n = as_.data.scan_quoted_string();
  if (n > 8) as_.diag.report_error(ERR_VALUE_TRUNCATED);
  // Only the first IDT of a file counts, and it counts in pass 1, before the header.
  if (!file.idt_seen) {
    file.idt_seen = true;
    char id[8];
    const std::size_t copied = as_.data.copy_quoted_string(n, id, sizeof id);
    file.program_id.assign(8, ' ');
    file.program_id.replace(0, copied, id, copied);
  }
  as_.listing.list_now();
}

void SymbolDirectives::directive_option() {
  Scanner& scan = as_.scan;
  ListOptions list = as_.pass.list();
  while (scan.current_char > ' ') {
    switch (scan.current_char) {
      case 'B': list.list_opt_byte = true; break;
      case 'D': list.list_opt_data = true; break;
      case 'F': list.list_opt_byte = list.list_opt_data = list.list_opt_text = false; break;
      case 'R': list.list_opt_reduced_xref = list.list_opt_xref = true; break;
      case 'T': list.list_opt_text = true; break;
      case 'W': list.list_opt_no_warnings = true; break;
      case 'X': list.list_opt_xref = true; break;
      default: as_.diag.report_error(ERR_INVALID_OPERANDS); break;
    }
    // Only the first letter of an item counts; blanks are skipped up to the next comma.
    while (scan.current_char != ',' && scan.current_char != 0) scan.next_char();
    if (scan.current_char == ',') scan.next_char();
  }
  as_.pass.set_list(list);
  as_.listing.list_now();
}

void SymbolDirectives::directive_titl() {
  if (!as_.pass.two()) return;
  const int n = as_.data.scan_quoted_string();
  if (n > static_cast<int>(Listing::kTitleWidth)) as_.diag.report_error(ERR_VALUE_TRUNCATED);
  char title[Listing::kTitleWidth];
  const std::size_t copied = as_.data.copy_quoted_string(n, title, sizeof title);
  as_.listing.set_page_title(std::string_view(title, copied));
}

void SymbolDirectives::directive_list() {
  if (as_.pass.two()) as_.listing.list_this_line = as_.options.opt_listing;
  as_.scan.current_char = 0;
}

void SymbolDirectives::directive_unl() {
  as_.listing.list_this_line = false;
  as_.scan.current_char = 0;
}

void SymbolDirectives::directive_page() {
  as_.listing.list_page_header();
  as_.scan.current_char = 0;
}

}  // namespace kora
