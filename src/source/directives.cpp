#include "source/directives.h"

#include <array>

#include "codegen/data_directives.h"
#include "codegen/location_directives.h"
#include "codegen/symbol_directives.h"
#include "isa/mnemonics.h"
#include "isa/packed_name_table.h"
#include "source/reader.h"

namespace kora {
namespace {

using L = ListedAs;

constexpr std::array directive_table{
    // Location directives: their lines show the location they lead to, or for BSS the start
    // of the block.
    Directive{"AORG  ", L::Address, label_from_handler([](const DirectiveParts& parts) {
                return parts.locations.directive_aorg();
              })},
    Directive{"DORG  ", L::Address, label_from_handler([](const DirectiveParts& parts) {
                return parts.locations.directive_dorg();
              })},
    Directive{"RORG  ", L::Address, label_from_handler([](const DirectiveParts& parts) {
                return parts.locations.directive_rorg();
              })},
    Directive{"BES   ", L::Address, label_from_handler([](const DirectiveParts& parts) {
                return parts.locations.directive_bes();
              })},
    Directive{"BSS   ", L::Address, label_at_line_start([](const DirectiveParts& parts) {
                parts.locations.directive_bss();
              })},
    Directive{"EVEN  ", L::Address, label_from_handler([](const DirectiveParts& parts) {
                return parts.locations.directive_even();
              })},
    // Data directives: listed through their code bytes.
    Directive{"RTEXT ", L::Code, label_from_handler([](const DirectiveParts& parts) {
                return parts.data.directive_rtext();
              })},
    Directive{"TEXT  ", L::Code, label_at_line_start([](const DirectiveParts& parts) {
                parts.data.directive_text();
              })},
    Directive{"BYTE  ", L::Code, label_at_line_start([](const DirectiveParts& parts) {
                parts.data.directive_byte(false);
              }),
              true},
    Directive{"DATA  ", L::Code, label_at_line_start([](const DirectiveParts& parts) {
                parts.data.directive_data(false);
              }),
              true},
    Directive{"RBYTE ", L::Code, label_at_line_start([](const DirectiveParts& parts) {
                parts.data.directive_byte(true);
              }),
              true},
    Directive{"RDATA ", L::Code, label_at_line_start([](const DirectiveParts& parts) {
                parts.data.directive_data(true);
              }),
              true},
    // Symbol directives.
    Directive{"EQU   ", L::Value, label_from_handler([](const DirectiveParts& parts) {
                return parts.symbols.directive_equ();
              })},
    Directive{"DEF   ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.symbols.directive_def(ATTR_DEF);
              })},
    Directive{"SDEF  ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.symbols.directive_def(ATTR_DEF | ATTR_SDEF);
              })},
    Directive{"REF   ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.symbols.directive_ref();
              })},
    Directive{"IDT   ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.symbols.directive_idt();
              })},
    // Source directives.
    Directive{"END   ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.reader.directive_end(parts.listing);
              })},
    Directive{"COPY  ", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.reader.directive_copy(parts.listing);
              })},
    // Listing control.
    Directive{"OPTION", L::Text, label_at_line_start([](const DirectiveParts& parts) {
                parts.symbols.directive_option();
              })},
    Directive{
        "TITL  ", L::OnlyWithDiagnostics,
        label_at_line_start([](const DirectiveParts& parts) { parts.symbols.directive_titl(); })},
    Directive{
        "LIST  ", L::OnlyWithDiagnostics,
        label_at_line_start([](const DirectiveParts& parts) { parts.symbols.directive_list(); })},
    Directive{
        "UNL   ", L::OnlyWithDiagnostics,
        label_at_line_start([](const DirectiveParts& parts) { parts.symbols.directive_unl(); })},
    Directive{
        "PAGE  ", L::OnlyWithDiagnostics,
        label_at_line_start([](const DirectiveParts& parts) { parts.symbols.directive_page(); })},
};

// Each row has exactly one handler.
static_assert([] {
  for (const Directive& directive : directive_table) {
    const DirectiveHandler& h = directive.handler;
    if ((h.gives_label_value == nullptr) == (h.keeps_line_start == nullptr)) return false;
  }
  return true;
}());

// 64 slots, more than twice the rows; a slot holds the row's position.
constexpr PackedNameTable<std::uint8_t, 64> directive_slots = [] {
  PackedNameTable<std::uint8_t, 64> slots;
  for (std::size_t i = 0; i < directive_table.size(); ++i) {
    slots.insert(pack_mnemonic(directive_table[i].name), static_cast<std::uint8_t>(i));
  }
  return slots;
}();

}  // namespace

std::optional<LabelValue> Directive::run(const DirectiveParts& parts) const {
  if (handler.gives_label_value != nullptr) return handler.gives_label_value(parts);
  handler.keeps_line_start(parts);
  return std::nullopt;
}

const Directive* find_directive(std::uint64_t key) {
  const std::uint8_t* row = directive_slots.find(key);
  return row == nullptr ? nullptr : &directive_table[*row];
}

std::span<const Directive> directive_entries() { return directive_table; }

}  // namespace kora
