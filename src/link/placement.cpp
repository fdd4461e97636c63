#include "link/placement.h"

namespace kora::link {

void place_modules(std::vector<InputModule>& modules, std::uint16_t base) {
  for (InputModule& input : modules) {
    input.base = base;
    base = static_cast<std::uint16_t>(base + input.module.relocatable_size);
  }
}

}  // namespace kora::link
