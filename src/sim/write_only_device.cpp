#include "sim/write_only_device.h"

namespace kora::sim {

void WriteOnlyDevice::write(std::uint16_t address, std::uint64_t now, Core& core) {
  codes_.push_back(static_cast<std::uint8_t>(address - description_.range.first));
  if (description_.busy_states == 0) return;
  busy_until_ = now + description_.busy_states;
  drive_pin(core);
}

void WriteOnlyDevice::catch_up(std::uint64_t now, Core& core) {
  if (busy_until_ > now) return;
  busy_until_ = kNever;
  drive_pin(core);
}

}  // namespace kora::sim
