#include "link/placement.h"

#include <string>

#include "text/hex.h"

namespace kora::link {

void place_modules(std::vector<InputModule>& modules, std::uint16_t base,
                   Diagnostics& diagnostics) {
  constexpr std::uint32_t kEnd = 0x10000;  // the first address past the 64 KiB
  std::uint32_t next = base;
  for (InputModule& input : modules) {
    const std::uint32_t end = next + input.module.relocatable_size;
    // An empty section (a module of absolute code alone) may start right at the end.
    if (end > kEnd) {
      std::string message = "relocatable section runs past >FFFF (ends at >";
      append_hex(message, end, 5);
      diagnostics.error(input.path, 0, message + ")");
      return;
    }
    input.base = static_cast<std::uint16_t>(next);
    next = end;
  }
}

}  // namespace kora::link
