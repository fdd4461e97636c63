#include "codegen/symbol_directives.h"

#include "codegen/data_directives.h"
#include "driver/diagnostics.h"
#include "driver/file_state.h"
#include "driver/pass.h"
#include "output/listing.h"
#include "source/scanner.h"
#include "symbols/expression.h"
#include "symbols/name_scanner.h"
#include "symbols/symbol_table.h"

namespace kora {

LabelValue SymbolDirectives::directive_equ() {
  const ExpressionValue operand = expr_.evaluate_operand();
  LabelValue label{operand.value, operand.attr};
  if ((label.attr & ATTR_FORWARD) != 0) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    label.value = 0;
  }
  listing_.list_value(label.value);
  return label;
}

void SymbolDirectives::directive_def(std::uint16_t flag_bits) {
  do {
    const ScannedName name = names_.scan_name_operand(NAME_NONE);
    // A name that cannot be scanned stops the list, and the line is not listed.
    if (name.kind == NAME_NONE) return;
    const bool external = (name.attr & ATTR_EXTERNAL) != 0;
    if (pass_.one()) {
      if (name.kind == NAME_SYMBOL && !external) names_.last_symbol()->flags |= flag_bits;
    } else if (name.kind == NAME_RESERVED) {
      diag_.report_error(ERR_RESERVED_SYMBOL, names_.last_name());
    } else if (external) {
      diag_.report_error(ERR_REF_AND_DEF, names_.last_name());
    } else if ((name.attr & ATTR_DEFINED) == 0) {
      diag_.report_error(ERR_UNDEFINED_SYMBOL, names_.last_name());
    }
  } while (data_.next_operand());
  listing_.list_now();
}

void SymbolDirectives::directive_ref() {
  do {
    const ScannedName name = names_.scan_name_operand(NAME_DEFINING);
    if (name.kind == NAME_NONE) return;
    const bool declared_def = (name.attr & ATTR_DEF) != 0;
    if (pass_.one()) {
      if (name.kind == NAME_SYMBOL && !declared_def) {
        names_.last_symbol()->flags |= ATTR_EXTERNAL | ATTR_DEFINED;
      }
    } else if (name.kind == NAME_RESERVED) {
      diag_.report_error(ERR_RESERVED_SYMBOL, names_.last_name());
    } else if (declared_def) {
      diag_.report_error(ERR_REF_AND_DEF, names_.last_name());
    }
  } while (data_.next_operand());
  listing_.list_now();
}

void SymbolDirectives::directive_idt() {
  const int n = data_.scan_quoted_string();
  if (n > 8) diag_.report_error(ERR_VALUE_TRUNCATED);
  // Only the first IDT of a file counts, and it counts in pass 1, before the header.
  if (!file_.idt_seen) {
    file_.idt_seen = true;
    char id[8];
    const std::size_t copied = data_.copy_quoted_string(n, id, sizeof id);
    file_.program_id.assign(8, ' ');
    file_.program_id.replace(0, copied, id, copied);
  }
  listing_.list_now();
}

void SymbolDirectives::directive_option() {
  ListOptions list = pass_.list();
  while (scan_.current_char > ' ') {
    switch (scan_.current_char) {
      case 'B': list.list_opt_byte = true; break;
      case 'D': list.list_opt_data = true; break;
      case 'F': list.list_opt_byte = list.list_opt_data = list.list_opt_text = false; break;
      case 'R': list.list_opt_reduced_xref = list.list_opt_xref = true; break;
      case 'T': list.list_opt_text = true; break;
      case 'W': list.list_opt_no_warnings = true; break;
      case 'X': list.list_opt_xref = true; break;
      default: diag_.report_error(ERR_INVALID_OPERANDS); break;
    }
    // Only the first letter of an item counts; blanks are skipped up to the next comma.
    while (scan_.current_char != ',' && scan_.current_char != 0) scan_.next_char();
    if (scan_.current_char == ',') scan_.next_char();
  }
  pass_.set_list(list);
  listing_.list_now();
}

void SymbolDirectives::directive_titl() {
  if (!pass_.two()) return;
  const int n = data_.scan_quoted_string();
  if (n > static_cast<int>(Listing::kTitleWidth)) diag_.report_error(ERR_VALUE_TRUNCATED);
  char title[Listing::kTitleWidth];
  const std::size_t copied = data_.copy_quoted_string(n, title, sizeof title);
  listing_.set_page_title(std::string_view(title, copied));
}

void SymbolDirectives::directive_list() {
  if (pass_.two()) listing_.turn_on();
  scan_.current_char = 0;
}

void SymbolDirectives::directive_unl() {
  listing_.turn_off();
  scan_.current_char = 0;
}

void SymbolDirectives::directive_page() {
  listing_.list_page_header();
  scan_.current_char = 0;
}

}  // namespace kora
