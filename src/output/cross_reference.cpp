#include "output/cross_reference.h"

#include <string_view>

#include "driver/pass.h"
#include "output/line_reference.h"
#include "output/listing.h"
#include "symbols/attributes.h"
#include "symbols/symbol_table.h"
#include "text/hex.h"

namespace kora {
namespace {

constexpr int kRefsPerLine = 9;
constexpr int kContinuationIndent = 26;

}  // namespace

void CrossReference::undefined_symbols_print() {
  symbols_.for_each_descending([&](const SymbolNode& node) {
    if ((node.flags & ATTR_DEFINED) != 0) return;
    if (undef_header_pending_) {
      undef_header_pending_ = false;
      listing_.list_report_line("");
      listing_.list_report_line("Undefined symbols:");
    }
    listing_.list_report_line(
        std::string_view(node.name, static_cast<std::size_t>(symbols_.symbol_length)));
  });
}

void CrossReference::cross_reference_report() {
  listing_.set_page_title("Label      Value   Defn    References");
  listing_.list_page_header();
  symbols_.for_each_number_descending([this](SymbolTable::Number number) {
    xref_print(symbols_.numbered(number), symbols_.references(number));
  });
}

void CrossReference::xref_put_spaces(int count) {
  for (int i = 0; i < count; ++i) xref_put_char(' ');
}

void CrossReference::xref_put_hex_byte(std::uint16_t v) {
  xref_put_char(hex_digit(v >> 4));
  xref_put_char(hex_digit(v));
}

void CrossReference::xref_put_text(const char* text) {
  while (*text != '\0') xref_put_char(*text++);
}

void CrossReference::xref_put_line_ref(std::uint32_t file, std::uint32_t line) {
  xref_out_ptr_ =
      static_cast<int>(put_line_reference(xref_line_ + xref_out_ptr_, file, line) - xref_line_);
  xref_put_char(' ');
}

void CrossReference::xref_write_line() {
  listing_.list_report_line(std::string_view(xref_line_, static_cast<std::size_t>(xref_out_ptr_)));
  xref_out_ptr_ = 0;
}

void CrossReference::xref_print(const SymbolNode& node, const RefNode* references) {
  xref_out_ptr_ = 0;
  for (int i = 0; i < symbols_.symbol_length; ++i) xref_put_char(node.name[i]);
  xref_put_spaces(5);
  if ((node.flags & ATTR_DEFINED) != 0) {
    if ((node.flags & ATTR_EXTERNAL) != 0) {
      xref_put_text("REF  ");
    } else {
      xref_put_hex_byte(node.value >> 8);
      xref_put_hex_byte(node.value);
      xref_put_char((node.flags & ATTR_ABSOLUTE) != 0 ? ' ' : '\'');
    }
    xref_put_spaces(2);
    const RefNode* definition = references;
    while (definition != nullptr && definition->file < REF_DEFINITION)
      definition = definition->next;
    if (definition != nullptr) {
      xref_put_line_ref(definition->file & 0xFF, definition->line);
    } else {
      // Defined before the map was switched on: no defining line was recorded.
      xref_put_spaces(6);
    }
    xref_put_spaces(2);
  } else {
    xref_put_text("UNDEF");
    xref_put_spaces(10);
  }
  int xref_refs_on_line = 0;
  bool xref_has_refs = false;
  for (const RefNode* ref = references; ref != nullptr; ref = ref->next) {
    if (ref->file >= REF_DEFINITION) continue;
    xref_has_refs = true;
    ++xref_refs_on_line;
    xref_put_line_ref(ref->file, ref->line);
    if (xref_refs_on_line == kRefsPerLine) {
      xref_write_line();
      xref_refs_on_line = 0;
      xref_put_spaces(kContinuationIndent);
    }
  }
  if ((xref_has_refs && xref_refs_on_line > 0) ||
      (!xref_has_refs && !pass_.list().list_opt_reduced_xref)) {
    xref_write_line();
  }
}

}  // namespace kora
