#include "output/emitter.h"

#include "codegen/location_counter.h"
#include "driver/file_state.h"
#include "driver/pass.h"
#include "output/listing.h"
#include "output/object_writer.h"
#include "output/symbol_fields.h"
#include "source/pass_one_notes.h"
#include "symbols/attributes.h"

namespace kora {

void Emitter::start_file() {
  origin_seen_ = false;
  code_before_origin_ = false;
}

void Emitter::emit_byte(std::uint16_t value) {
  const std::uint8_t byte = value & 0xFF;
  if (pass_.two()) {
    if (!dummy_section_) object_.obj_write_byte(byte);
    listing_.collect_bytes(location_.value(), byte, 0, false);
  } else {
    notes_.note_emitted(byte, false, true);
    if (!origin_seen_) code_before_origin_ = true;
  }
  location_.advance(1);
}

void Emitter::emit_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref) {
  if (pass_.two()) {
    if (!dummy_section_) object_.obj_write_word(value, attr, ref);
    listing_.collect_bytes(location_.value(), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value & 0xFF), true);
  } else {
    notes_.note_emitted(value, true, attr == ATTR_CONSTANT && ref == 0);
    if (!origin_seen_) code_before_origin_ = true;
  }
  location_.advance(2);
}

void Emitter::load_address(std::uint16_t address) {
  if (!pass_.two() || dummy_section_) return;
  object_.obj_write_load_address(location_.in_absolute_section(), address);
}

void Emitter::note_origin() {
  if (pass_.one()) origin_seen_ = true;
}

void Emitter::begin_pass_two() {
  // The program's size: the highest relocatable location of pass 1.
  object_.obj_write_header(location_.relocatable_size(), file_.program_id);
  write_symbol_fields(symbols_, object_);
  if (code_before_origin_) object_.obj_write_load_address(false, 0);
}

}  // namespace kora
