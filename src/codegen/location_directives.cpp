#include "codegen/location_directives.h"

#include "codegen/location_counter.h"
#include "driver/diagnostics.h"
#include "output/emitter.h"
#include "output/listing.h"
#include "source/scanner.h"
#include "symbols/expression.h"

namespace kora {

std::uint16_t LocationDirectives::known_operand(std::uint16_t fallback) {
  const ExpressionValue operand = expr_.evaluate_operand();
  if ((operand.attr & ATTR_KNOWN) == 0) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    return fallback;
  }
  return operand.value;
}

std::uint16_t LocationDirectives::not_forward_operand() {
  const ExpressionValue operand = expr_.evaluate_operand();
  if ((operand.attr & ATTR_FORWARD) != 0) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    return 0;
  }
  return operand.value;
}

LabelValue LocationDirectives::directive_aorg() {
  emitter_.leave_dummy_section();
  emitter_.note_origin();
  location_.update_high_water();
  const bool given = scan_.current_char != 0;
  const std::uint16_t origin = given ? known_operand(0) : location_.absolute_high_water();
  if (origin < location_.value()) {
    diag_.report_error(ERR_OVERLAPPING_CODE, given ? expr_.operand() : diag_.here());
  }
  location_.move_to(origin);
  location_.enter_absolute_section();
  emitter_.load_address(origin);
  listing_.list_now();
  return location_.here();
}

LabelValue LocationDirectives::directive_dorg() {
  const std::uint16_t origin = not_forward_operand();
  location_.move_to(origin);
  emitter_.enter_dummy_section();
  listing_.list_now();
  return location_.here();
}

LabelValue LocationDirectives::directive_rorg() {
  emitter_.leave_dummy_section();
  emitter_.note_origin();
  location_.update_high_water();
  const std::uint16_t origin =
      scan_.current_char == 0 ? location_.relocatable_high_water() : not_forward_operand();
  location_.move_to(origin);
  location_.enter_relocatable_section();
  emitter_.load_address(origin);
  listing_.list_now();
  return location_.here();
}

void LocationDirectives::directive_bss() {
  emitter_.note_origin();
  const std::uint16_t size = known_operand(0);
  const auto end = static_cast<std::uint16_t>(location_.value() + size);
  emitter_.load_address(end);
  // The line shows the start of the block; the label takes the line start too.
  listing_.list_now();
  location_.move_to(end);
}

LabelValue LocationDirectives::directive_bes() {
  emitter_.note_origin();
  location_.advance(known_operand(0));
  emitter_.load_address(location_.value());
  listing_.list_now();
  return location_.here();
}

LabelValue LocationDirectives::directive_even() {
  if (scan_.current_char == 0) {
    const std::uint16_t start = location_.value();
    if ((start & 1) != 0) {
      // The pad byte is emitted one address ahead, so that the listing line shows the
      // aligned address, and the counter is moved back behind it.
      const auto aligned = static_cast<std::uint16_t>(start + 1);
      location_.move_to(aligned);
      emitter_.emit_byte(0);
      location_.move_to(aligned);
    } else {
      listing_.list_now();
    }
    return location_.here();
  }
  emitter_.note_origin();
  std::uint16_t n = known_operand(1);
  if (n == 0) {
    diag_.report_error(ERR_INVALID_EXPRESSION, expr_.operand());
    n = 1;
  }
  const std::uint32_t aligned = (static_cast<std::uint32_t>(location_.value()) + n - 1) / n * n;
  location_.move_to(aligned > 0xFFFF ? 0 : static_cast<std::uint16_t>(aligned));
  emitter_.load_address(location_.value());
  listing_.list_now();
  return location_.here();
}

}  // namespace kora
