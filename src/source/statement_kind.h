// What the operation field of a statement holds.
#pragma once

#include <cstdint>

namespace kora {

// Nothing (a comment, a label alone), an instruction, a directive, or a name that is neither.
enum class StatementKind : std::uint8_t { NoOperation, Instruction, Directive, Invalid };

}  // namespace kora
