#include "codegen/location_directives.h"

#include "driver/assembler.h"

namespace kora {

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

LabelValue LocationDirectives::directive_aorg() {
  LocationCounter& location = as_.location;
  as_.emitter.leave_dummy_section();
  as_.emitter.note_origin();
  location.update_high_water();
  const std::uint16_t origin =
      as_.scan.current_char == 0 ? location.absolute_high_water() : known_operand(0);
  if (origin < location.value()) as_.diag.report_error(ERR_OVERLAPPING_CODE);
  location.move_to(origin);
  location.enter_absolute_section();
  as_.emitter.load_address(origin);
  as_.listing.list_now();
  return location.here();
}

LabelValue LocationDirectives::directive_dorg() {
  const std::uint16_t origin = not_forward_operand();
  as_.location.move_to(origin);
  as_.emitter.enter_dummy_section();
  as_.listing.list_now();
  return as_.location.here();
}

LabelValue LocationDirectives::directive_rorg() {
  LocationCounter& location = as_.location;
  as_.emitter.leave_dummy_section();
  as_.emitter.note_origin();
  location.update_high_water();
  const std::uint16_t origin =
      as_.scan.current_char == 0 ? location.relocatable_high_water() : not_forward_operand();
  location.move_to(origin);
  location.enter_relocatable_section();
  as_.emitter.load_address(origin);
  as_.listing.list_now();
  return location.here();
}

void LocationDirectives::directive_bss() {
  LocationCounter& location = as_.location;
  as_.emitter.note_origin();
  const std::uint16_t size = known_operand(0);
  const auto end = static_cast<std::uint16_t>(location.value() + size);
  as_.emitter.load_address(end);
  // The line shows the start of the block; the label takes the line start too.
  as_.listing.list_now();
  location.move_to(end);
}

LabelValue LocationDirectives::directive_bes() {
  LocationCounter& location = as_.location;
  as_.emitter.note_origin();
  location.advance(known_operand(0));
  as_.emitter.load_address(location.value());
  as_.listing.list_now();
  return location.here();
}

LabelValue LocationDirectives::directive_even() {
  LocationCounter& location = as_.location;
  if (as_.scan.current_char == 0) {
    const std::uint16_t start = location.value();
    if ((start & 1) != 0) {
      // The pad byte is emitted one address ahead, so that the listing line shows the
      // aligned address, and the counter is moved back behind it.
      const auto aligned = static_cast<std::uint16_t>(start + 1);
      location.move_to(aligned);
      as_.emitter.emit_byte(0);
      location.move_to(aligned);
    } else {
      as_.listing.list_now();
    }
    return location.here();
  }
  as_.emitter.note_origin();
  std::uint16_t n = known_operand(1);
  if (n == 0) {
    as_.diag.report_error(ERR_INVALID_EXPRESSION);
    n = 1;
  }
  const std::uint32_t aligned = (static_cast<std::uint32_t>(location.value()) + n - 1) / n * n;
  location.move_to(aligned > 0xFFFF ? 0 : static_cast<std::uint16_t>(aligned));
  as_.emitter.load_address(location.value());
  as_.listing.list_now();
  return location.here();
}

}  // namespace kora
