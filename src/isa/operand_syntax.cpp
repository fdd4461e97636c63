#include "isa/operand_syntax.h"

namespace kora {

std::optional<std::uint8_t> file_register(std::string_view name) {
  constexpr std::size_t kWidth = 6;
  if (name.empty() || name.size() > kWidth || name.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  char padded[kWidth + 1] = "      ";
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    padded[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const NamedRegister named = named_register(padded);
  if (named.kind != NamedRegister::File || named.value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(named.value);
}

std::string register_name(std::uint8_t number) {
  if (number == REGISTER_A) return std::string(1, REGISTER_A_NAME);
  if (number == REGISTER_B) return std::string(1, REGISTER_B_NAME);
  return REGISTER_PREFIX + std::to_string(number);
}

std::string peripheral_name(std::uint8_t number) {
  return PERIPHERAL_PREFIX + std::to_string(number);
}

}  // namespace kora
