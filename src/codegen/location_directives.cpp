#include "codegen/location_directives.h"

#include "driver/assembler.h"

namespace kora {

void LocationDirectives::update_high_water() {
  PassState& pass = as_.pass;
  std::uint16_t& mark = (pass.section_attr & ATTR_ABSOLUTE) != 0 ? pass.absolute_high_water
                                                                 : pass.relocatable_high_water;
  if (pass.location_counter > mark) mark = pass.location_counter;
}

std::uint16_t LocationDirectives::known_operand(std::uint16_t fallback) {
  as_.expr.evaluate_operand();
  if ((as_.expr.expr_attr & ATTR_KNOWN) == 0) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    return fallback;
  }
  return as_.expr.expr_value;
}

std::uint16_t LocationDirectives::not_forward_operand() {
  as_.expr.evaluate_operand();
  if ((as_.expr.expr_attr & ATTR_FORWARD) != 0) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    return 0;
  }
  return as_.expr.expr_value;
}

LabelValue LocationDirectives::here() const {
  return {as_.pass.location_counter, as_.pass.section_attr};
}

LabelValue LocationDirectives::directive_aorg() {
  PassState& pass = as_.pass;
  as_.emitter.leave_dummy_section();
  as_.emitter.note_origin();
  update_high_water();
  const std::uint16_t origin =
      as_.scan.current_char == 0 ? pass.absolute_high_water : known_operand(0);
  if (origin < pass.location_counter) as_.diag.report_error(ERR_OVERLAPPING_CODE);
  pass.location_counter = origin;
  pass.section_attr |= ATTR_ABSOLUTE;
  as_.emitter.load_address(origin);
  as_.listing.list_now();
  return here();
}

LabelValue LocationDirectives::directive_dorg() {
  const std::uint16_t origin = not_forward_operand();
  as_.pass.location_counter = origin;
  as_.emitter.enter_dummy_section();
  as_.listing.list_now();
  return here();
}

LabelValue LocationDirectives::directive_rorg() {
  PassState& pass = as_.pass;
  as_.emitter.leave_dummy_section();
  as_.emitter.note_origin();
  update_high_water();
  const std::uint16_t origin =
      as_.scan.current_char == 0 ? pass.relocatable_high_water : not_forward_operand();
  pass.location_counter = origin;
  pass.section_attr &= static_cast<std::uint16_t>(~ATTR_ABSOLUTE);
  as_.emitter.load_address(origin);
  as_.listing.list_now();
  return here();
}

void LocationDirectives::directive_bss() {
  PassState& pass = as_.pass;
  as_.emitter.note_origin();
  const std::uint16_t size = known_operand(0);
  const auto end = static_cast<std::uint16_t>(pass.location_counter + size);
  as_.emitter.load_address(end);
  // The line shows the start of the block; the label takes the line start too.
  as_.listing.list_now();
  pass.location_counter = end;
}

LabelValue LocationDirectives::directive_bes() {
  PassState& pass = as_.pass;
  as_.emitter.note_origin();
  const std::uint16_t size = known_operand(0);
  pass.location_counter = static_cast<std::uint16_t>(pass.location_counter + size);
  as_.emitter.load_address(pass.location_counter);
  as_.listing.list_now();
  return here();
}

LabelValue LocationDirectives::directive_even() {
  PassState& pass = as_.pass;
  if (as_.scan.current_char == 0) {
    if ((pass.location_counter & 1) != 0) {
      // The pad byte is emitted one address ahead, so that the listing line shows the
      // aligned address, and the counter is moved back behind it.
      ++pass.location_counter;
      as_.emitter.emit_byte(0);
      --pass.location_counter;
    } else {
      as_.listing.list_now();
    }
    return here();
  }
  as_.emitter.note_origin();
  std::uint16_t n = known_operand(1);
  if (n == 0) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    n = 1;
  }
  const std::uint32_t aligned = (static_cast<std::uint32_t>(pass.location_counter) + n - 1) / n * n;
  pass.location_counter = aligned > 0xFFFF ? 0 : static_cast<std::uint16_t>(aligned);
  as_.emitter.load_address(pass.location_counter);
  as_.listing.list_now();
  return here();
}

}  // namespace kora
