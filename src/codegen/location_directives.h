// AORG, DORG, RORG, BSS, BES and EVEN: the directives that move the location counter.
#pragma once

#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class Diagnostics;
class Emitter;
class ExpressionEvaluator;
class Listing;
class LocationCounter;
class Scanner;

class LocationDirectives {
 public:
  LocationDirectives(const Scanner& scan, ExpressionEvaluator& expr, LocationCounter& location,
                     Emitter& emitter, Listing& listing, Diagnostics& diag)
      : scan_(scan),
        expr_(expr),
        location_(location),
        emitter_(emitter),
        listing_(listing),
        diag_(diag) {}

  // Each but BSS returns the value a label on its line takes: the location it leads to.
  LabelValue directive_aorg();
  LabelValue directive_dorg();
  LabelValue directive_rorg();
  void directive_bss();
  LabelValue directive_bes();
  LabelValue directive_even();

 private:
  // The operand's value when it is known (defined and not forward); otherwise code 11
  // and the fallback.
  std::uint16_t known_operand(std::uint16_t fallback);
  std::uint16_t not_forward_operand();

  const Scanner& scan_;
  ExpressionEvaluator& expr_;
  LocationCounter& location_;
  Emitter& emitter_;
  Listing& listing_;
  Diagnostics& diag_;
};

}  // namespace kora
