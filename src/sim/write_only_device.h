// A device in memory that only takes codes: a write to base + code records the code and
// makes the device busy for a number of states; its ready line, active while the device is
// idle, may drive an interrupt pin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board_description.h"
#include "sim/core.h"

namespace kora::sim {

class WriteOnlyDevice {
 public:
  explicit WriteOnlyDevice(const WriteOnlyDescription& description) : description_(description) {}

  const std::string& name() const { return description_.name; }
  bool contains(std::uint16_t address) const { return description_.range.contains(address); }
  // The ready line on its pin, from the start of the run.
  void connect(Core& core) const { drive_pin(core); }

  // A write of any value at the address, at the state count now. A write while busy is
  // recorded too, and the device is busy again from now.
  void write(std::uint16_t address, std::uint64_t now, Core& core);
  void catch_up(std::uint64_t now, Core& core);
  std::uint64_t next_event() const { return busy_until_; }

  const std::vector<std::uint8_t>& codes() const { return codes_; }

 private:
  void drive_pin(Core& core) const {
    if (description_.ready_pin != 0) core.set_pin(description_.ready_pin, busy_until_ == kNever);
  }

  WriteOnlyDescription description_;
  std::vector<std::uint8_t> codes_;
  std::uint64_t busy_until_ = kNever;  // kNever while idle
};

}  // namespace kora::sim
