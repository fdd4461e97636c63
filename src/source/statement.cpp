/*
 * Drives a pass line by line and keeps the state of the current line in members. The fields come
 * from scanning the text or, in pass 2, from what pass 1 noted; both ways leave the statement
 * kind, the label and a scanner standing at the operands. process_statement then hands over to the
 * encoder or a directive, and only after that settles the label, because a directive may supply
 * its value. Diagnostics gather during all these steps and are printed last.
 */
#include "source/statement.h"

#include <algorithm>

#include "codegen/encoder.h"
#include "codegen/location_counter.h"
#include "driver/diagnostic_printer.h"
#include "driver/diagnostics.h"
#include "driver/pass.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "source/directives.h"
#include "source/pass_one_notes.h"
#include "source/reader.h"
#include "source/scanner.h"
#include "symbols/name_scanner.h"
#include "symbols/symbol_table.h"

namespace kora {

// For each line only directive_ and the label flag are reset. label_symbol_, label_ and
// instruction_ keep older values and may be read only when the flag or the statement kind says so.
// The end of the source is tested twice, since it may also be reached while a statement is
// processed.
void StatementParser::assemble_pass() {
  Scanner& scan = scan_;
  SourceReader& reader = reader_;
  const bool pass_one = pass_.one();
  for (;;) {
    directive_ = nullptr;
    line_has_label_ = false;
    location_.start_statement();
    diag_.start_line();
    reader.read_source_line();
    if (reader.end_of_source()) return;
    const NotedFields* noted = pass_one ? nullptr : notes_.next_statement(scan.source_line);
    // A statement without notes is scanned again in pass 2, which also brings back the diagnostics
    // of its fields.
    if (noted != nullptr) {
      take_noted_fields(*noted);
    } else {
      scan_fields();
      if (pass_one) note_fields();
    }
    process_statement();
    if (reader.end_of_source()) return;
  }
}

// Expects the line's first character in current_char: anything above a space starts a label there,
// a blank means there is none. A label alone is a NoOperation, yet the label is still defined.
void StatementParser::scan_fields() {
  Scanner& scan = scan_;
  if (scan.current_char == '*') {
    statement_kind_ = StatementKind::NoOperation;
    return;
  }
  if (scan.current_char > ' ') scan_label();
  skip_spaces();
  if (scan.current_char == 0) {
    statement_kind_ = StatementKind::NoOperation;
  } else {
    scan_operation();
    skip_spaces();
  }
}

void StatementParser::note_fields() {
  // Only what was scanned without a diagnostic is noted; an invalid operation is not, its
  // diagnostic naming the field.
  if (diag_.line_reports() != 0 || statement_kind_ == StatementKind::Invalid ||
      scan_.scan_ptr > PassOneNotes::kMostNotedPosition) {
    notes_.note_unscanned_statement(scan_.source_line);
    return;
  }
  NotedFields noted;
  noted.kind = statement_kind_;
  if (line_has_label_) {
    noted.label_length = static_cast<std::uint8_t>(label_.length);
    noted.label_symbol = label_number_;
  }
  noted.instruction = instruction_;
  if (directive_ != nullptr) {
    // Kept as an index into directive_entries(), so that table may hold no more than 256 entries.
    noted.directive = static_cast<std::uint8_t>(directive_ - directive_entries().data());
  }
  noted.operands_at = static_cast<std::uint32_t>(scan_.scan_ptr);
  noted.operand_char = static_cast<std::uint8_t>(scan_.current_char);
  const bool bytes_alone = statement_kind_ == StatementKind::Instruction ||
                           (directive_ != nullptr && directive_->emits_bytes_alone);
  notes_.note_fields(scan_.source_line, noted, bytes_alone);
}

// Leaves the state scan_fields would leave, without reading the label or operation text.
// take_label runs here too, because it sets line_has_label_ and checks the symbol as it stands in
// this pass.
void StatementParser::take_noted_fields(const NotedFields& noted) {
  statement_kind_ = noted.kind;
  if (noted.label_length != 0) {
    // A label stands in column 1.
    const ScannedName label =
        names_.take_noted_symbol(noted.label_symbol, {1, noted.label_length}, true);
    label_symbol_ = names_.last_symbol();
    label_ = names_.last_name();
    take_label(label);
  }
  if (noted.kind == StatementKind::Instruction) {
    instruction_ = noted.instruction;
  } else if (noted.kind == StatementKind::Directive) {
    directive_ = &directive_entries()[noted.directive];
    location_.let_dollar_follow_counter();
  }
  scan_.scan_ptr = noted.operands_at;
  scan_.current_char = noted.operand_char;
}

void StatementParser::skip_spaces() {
  scan_.next_char_while([](std::uint16_t c) { return c == ' '; });
}

// A label with junk behind it is reported but still taken, so references to it find a definition.
void StatementParser::scan_label() {
  const ScannedName label = names_.scan_name_operand(NAME_DEFINING);
  if (label.kind == NAME_NONE) return;
  label_symbol_ = names_.last_symbol();
  label_number_ = names_.last_symbol_number();
  label_ = names_.last_name();
  if (scan_.current_char > ' ') {
    // Characters that cannot belong to a name: reported only as the line's first code.
    const std::uint32_t junk = scan_.column();
    while (scan_.current_char > ' ') scan_.next_char();
    if (diag_.line_errors().empty()) diag_.report_error(ERR_INVALID_SYMBOL, diag_.since(junk));
  }
  take_label(label);
}

// A reserved or external name leaves line_has_label_ false, so the statement goes on as if it had
// no label. In pass 1 the value is set before the operation is processed, hence to the location in
// front of the statement's own bytes. A repeated name keeps its earlier value here.
void StatementParser::take_label(const ScannedName& label) {
  if (label.kind == NAME_RESERVED) {
    diag_.report_error(ERR_RESERVED_SYMBOL, label_);
    return;
  }
  if ((label.attr & ATTR_EXTERNAL) != 0) {
    diag_.report_error(ERR_INVALID_USE_OF_SYMBOL, label_);
    return;
  }
  line_has_label_ = true;
  if (pass_.one()) {
    if ((label.attr & ATTR_DEFINED) == 0) {
      label_symbol_->value = location_.value();
      label_symbol_->flags = label.attr | location_.section_attr();
    } else {
      symbols_.mark_defined_again(*label_symbol_);
    }
  }
}

void StatementParser::scan_operation() {
  // The name is packed as it is read, the way pack_mnemonic packs a padded name.
  std::uint64_t key = 0;
  std::size_t count = 0;
  const std::uint32_t start = scan_.column();
  scan_.next_char_while([&](std::uint16_t c) {
    if (c <= ' ') return false;
    // Only six characters enter the key, but counting goes on so that operation_ covers the whole
    // name.
    if (count < 6) key = key << 8 | c;
    ++count;
    return true;
  });
  operation_ = {start, scan_.column() - start};
  if (count > 6) {
    statement_kind_ = StatementKind::Invalid;
    return;
  }
  // Pads to six characters at once: the name moves up, spaces fill the bytes below it.
  constexpr std::uint64_t kSixSpaces = 0x202020202020;
  // MOV arrives as 0x4D4F56 with count 3; moved up 24 bits and filled with 0x202020 it becomes
  // 0x4D4F56202020.
  key = key << (8 * (6 - count)) | kSixSpaces >> (8 * count);
  if (const Instruction* found = lookup_packed_mnemonic(key)) {
    statement_kind_ = StatementKind::Instruction;
    instruction_ = *found;
    return;
  }
  directive_ = find_directive(key);
  if (directive_ == nullptr) {
    statement_kind_ = StatementKind::Invalid;
    return;
  }
  statement_kind_ = StatementKind::Directive;
  location_.let_dollar_follow_counter();
}

// label_value stays empty for an instruction and for noted bytes, which makes pass 2 check the
// label against the start of the line.
void StatementParser::process_statement() {
  std::optional<LabelValue> label_value;
  if (statement_kind_ == StatementKind::Instruction) {
    listing_.start_statement(ListedAs::Code);
    if (!emit_noted_bytes()) encoder_.encode_instruction(instruction_);
  } else if (statement_kind_ == StatementKind::Directive) {
    listing_.start_statement(directive_->listed);
    if (!emit_noted_bytes()) label_value = directive_->run(directives_);
  } else {
    // Listed like an EQU whose value is the location when the line has a label.
    listing_.start_statement(line_has_label_ ? ListedAs::Value : ListedAs::Text);
    label_value = finish_no_operation();
    if (statement_kind_ == StatementKind::Invalid) {
      diag_.report_error(ERR_INVALID_OPCODE, operation_);
    }
  }
  listing_.list_collected_bytes();
  // Whatever took the operands must leave the scanner at a blank or the line's end; a comma left
  // over is reported here.
  if (scan_.current_char > ' ') diag_.report_error(ERR_TRAILING_OPERANDS);
  if (line_has_label_) apply_label_rule(label_value);
  // Placed behind the operand check and the label rule so that their reports count as well.
  if (pass_.one()) notes_.finish_statement(diag_.line_reports() == 0);
  if (!diag_.line_errors().empty()) print_line_diagnostics();
}

bool StatementParser::emit_noted_bytes() {
  if (pass_.one()) return false;
  const PassOneNotes::NotedBytes* noted = notes_.bytes_of_statement();
  if (noted == nullptr) return false;
  for (std::size_t i = 0; i < noted->count; ++i) {
    const PassOneNotes::Emitted& item = noted->items[i];
    if (item.word) {
      emitter_.emit_word(item.value, ATTR_CONSTANT, 0);
    } else {
      emitter_.emit_byte(item.value);
    }
  }
  // Pass 1 met no operand behind the statement's.
  scan_.current_char = 0;
  return true;
}

// In pass 1 a value from the statement replaces the location take_label stored. Pass 2 reads
// ATTR_FORWARD as "definition not met yet": the first definition clears it, so another one finds
// it clear and is reported. A label given 0x0100 in pass 1 but reached at 0x0102 in pass 2 is a
// pass conflict.
void StatementParser::apply_label_rule(const std::optional<LabelValue>& label_value) {
  if (pass_.one()) {
    if (label_value) {
      // Of two such definitions in pass 1 the later value stands.
      label_symbol_->value = label_value->value;
      label_symbol_->flags = static_cast<std::uint16_t>((label_symbol_->flags & ~ATTR_ABSOLUTE) |
                                                        (label_value->attr & ATTR_ABSOLUTE));
    }
    return;
  }
  const std::uint16_t expected = label_value ? label_value->value : location_.line_start_location();
  if ((label_symbol_->flags & ATTR_FORWARD) == 0) {
    diag_.report_error({ERR_MULTIPLY_DEFINED, label_, 0, 0, label_symbol_});
  } else {
    remember_definition();
    if (label_symbol_->value != expected) diag_.report_error(ERR_PASS_CONFLICT, label_);
  }
  label_symbol_->flags &= static_cast<std::uint16_t>(~ATTR_FORWARD);
}

void StatementParser::remember_definition() {
  // A label starts in column 1, so its column is never 0.
  const std::string_view spelling = scan_.source_line.substr(label_.column - 1, label_.length);
  // The spelling is copied because the characters of source_line belong to the reader.
  symbols_.remember_first_definition(
      *label_symbol_, {reader_.line_number_in_file(), label_.column, reader_.line_file_index(),
                       std::string(spelling)});
}

// With warnings turned off, a line that has only warnings is not forced into the listing, though
// the printer still receives them. One error among them is enough to list it.
void StatementParser::print_line_diagnostics() {
  const std::span<const LineDiagnostic> line = diag_.line_errors();
  const bool printable = !pass_.list().list_opt_no_warnings ||
                         std::any_of(line.begin(), line.end(), [](const LineDiagnostic& reported) {
                           return !Diagnostics::is_warning(reported.code);
                         });
  if (printable) {
    listing_.list_for_diagnostics();
    if (directive_ != nullptr && directive_->listed == ListedAs::OnlyWithDiagnostics) {
      listing_.list_line(0);
    }
  }
  printer_.print_line_errors(line);
}

// Runs for an invalid operation too. Clearing current_char drops the rest of the line, so comment
// text or the operands of an unknown operation are not reported as trailing.
std::optional<LabelValue> StatementParser::finish_no_operation() {
  scan_.current_char = 0;
  if (!line_has_label_) {
    listing_.list_now();
    return std::nullopt;
  }
  // The label rule gives the label the location, which the line shows as its value.
  const LabelValue here = location_.here();
  listing_.list_value(here.value);
  return here;
}

}  // namespace kora
