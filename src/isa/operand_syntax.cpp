#include "isa/operand_syntax.h"

namespace kora {

std::string register_name(std::uint8_t number) {
  if (number == REGISTER_A) return std::string(1, REGISTER_A_NAME);
  if (number == REGISTER_B) return std::string(1, REGISTER_B_NAME);
  return REGISTER_PREFIX + std::to_string(number);
}

std::string peripheral_name(std::uint8_t number) {
  return PERIPHERAL_PREFIX + std::to_string(number);
}

}  // namespace kora
