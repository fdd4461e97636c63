#include "output/emitter.h"

#include "driver/assembler.h"
#include "output/symbol_fields.h"

namespace kora {

void Emitter::start_file() {
  origin_seen_ = false;
  code_before_origin_ = false;
}

void Emitter::emit_byte(std::uint16_t value) {
  PassState& pass = as_.pass;
  const std::uint8_t byte = value & 0xFF;
  if (pass.pass_two) {
    if (!dummy_section_) as_.object.obj_write_byte(byte);
    as_.listing.collect_bytes(pass.location_counter, byte, 0, false);
  } else if (!origin_seen_) {
    code_before_origin_ = true;
  }
  ++pass.location_counter;
}

void Emitter::emit_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref) {
  PassState& pass = as_.pass;
  if (pass.pass_two) {
    if (!dummy_section_) as_.object.obj_write_word(value, attr, ref);
    as_.listing.collect_bytes(pass.location_counter, static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value & 0xFF), true);
  } else if (!origin_seen_) {
    code_before_origin_ = true;
  }
  pass.location_counter = static_cast<std::uint16_t>(pass.location_counter + 2);
}

void Emitter::load_address(std::uint16_t address) {
  if (!as_.pass.pass_two || dummy_section_) return;
  as_.object.obj_write_load_address((as_.pass.section_attr & ATTR_ABSOLUTE) != 0, address);
}

void Emitter::note_origin() {
  if (as_.pass.pass_one) origin_seen_ = true;
}

void Emitter::begin_pass_two() {
  const PassState& pass = as_.pass;
  // The program's size: the highest relocatable location, the end of pass 1 included when
  // the file ends in the relocatable section.
  std::uint16_t size = pass.relocatable_high_water;
  if ((pass.section_attr & ATTR_ABSOLUTE) == 0 && pass.location_counter > size) {
    size = pass.location_counter;
  }
  as_.object.obj_write_header(size, as_.file.program_id);
  write_symbol_fields(as_.symbols, as_.object);
  if (code_before_origin_) as_.object.obj_write_load_address(false, 0);
}

}  // namespace kora
