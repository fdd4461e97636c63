// How a run ends abnormally: what meets a condition it cannot go on from throws, and the run
// catches it, says so and returns status 1. Nothing below the run exits.
#pragma once

#include <stdexcept>

#include "driver/diagnostics.h"

namespace kora {

struct FatalError : std::runtime_error {
  FatalError() : std::runtime_error("abnormal termination") {}
};

// A fatal diagnostic: the run prints its message line before it ends.
struct FatalDiagnostic : FatalError {
  explicit FatalDiagnostic(const LineDiagnostic& fatal) : reported(fatal) {}
  LineDiagnostic reported;
};

}  // namespace kora
