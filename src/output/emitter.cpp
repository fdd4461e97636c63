#include "output/emitter.h"

#include "driver/assembler.h"
#include "output/symbol_fields.h"

namespace kora {

void Emitter::start_file() {
  origin_seen_ = false;
  code_before_origin_ = false;
}

void Emitter::emit_byte(std::uint16_t value) {
  LocationCounter& location = as_.location;
  const std::uint8_t byte = value & 0xFF;
  if (as_.pass.two()) {
    if (!dummy_section_) as_.object.obj_write_byte(byte);
    as_.listing.collect_bytes(location.value(), byte, 0, false);
  } else if (!origin_seen_) {
    code_before_origin_ = true;
  }
  location.advance(1);
}

void Emitter::emit_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref) {
  LocationCounter& location = as_.location;
  if (as_.pass.two()) {
    if (!dummy_section_) as_.object.obj_write_word(value, attr, ref);
    as_.listing.collect_bytes(location.value(), static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value & 0xFF), true);
  } else if (!origin_seen_) {
    code_before_origin_ = true;
  }
  location.advance(2);
}

void Emitter::load_address(std::uint16_t address) {
  if (!as_.pass.two() || dummy_section_) return;
  as_.object.obj_write_load_address(as_.location.in_absolute_section(), address);
}

void Emitter::note_origin() {
  if (as_.pass.one()) origin_seen_ = true;
}

void Emitter::begin_pass_two() {
  // The program's size: the highest relocatable location of pass 1.
  as_.object.obj_write_header(as_.location.relocatable_size(), as_.file.program_id);
  write_symbol_fields(as_.symbols, as_.object);
  if (code_before_origin_) as_.object.obj_write_load_address(false, 0);
}

}  // namespace kora
