// What a run shows as it goes: the trace (one line per instruction and per interrupt
// entry), the writes to the peripheral file, and the writes to watched memory ranges.
//
//          0 F000  52 3A       MOV  %>3A,B              A=00 B=3A SP=01 ST=00 .... +7
//      13807 ----  INT1 entry, vector >FFFC -> >F385  SP=3D ST=00 +19
//   PF 13807 P4 >0104 <- >3A
//   MW 13807 >2000 <- >3A
//
// A write is logged under the line of the instruction that made it, with the state count
// at which that instruction started.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "sim/address_range.h"
#include "sim/core.h"
#include "sim/symbol_names.h"

namespace kora::sim {

struct LogOptions {
  bool trace = false;
  bool peripheral_writes = false;
  std::vector<AddressRange> watched;
  const SymbolNames* names = nullptr;
};

// "A=00 B=3A SP=01 ST=00": the registers as the trace and the summary show them.
std::string register_values(const Core& core);

class RunLog final : public WriteObserver {
 public:
  RunLog(LogOptions options, OutputStream& out) : options_(std::move(options)), out_(out) {}

  // The run loop's watcher.
  void before_instruction(const Core& core);
  void instruction_ran(const Core& core, std::uint16_t pc, std::uint64_t start);
  void interrupt_entered(const Core& core, int interrupt, std::uint64_t start);

  void memory_written(std::uint16_t address, std::uint8_t value) override;
  void peripheral_written(std::uint8_t number, std::uint8_t value) override;

 private:
  LogOptions options_;
  OutputStream& out_;
  std::string writes_;  // the lines of the running instruction's writes
  std::array<std::uint8_t, 4> bytes_{};
  std::uint64_t start_ = 0;  // of the running instruction
};

}  // namespace kora::sim
