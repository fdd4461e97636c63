// Running the core until a stop: instructions and interrupt entries in turn, with what
// happens shown to a watcher. A watcher with empty inline members costs nothing, so the
// plain run and the traced run are one loop.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <limits>

#include "sim/core.h"

namespace kora::sim {

enum class StopReason : std::uint8_t {
  Steps,        // the number of instructions asked for ran
  Until,        // PC reached a stop address
  MaxStates,    // the state limit was reached
  Undefined,    // an undefined opcode at PC
  IdleForever,  // idle, and nothing can wake the core
};

struct RunLimits {
  std::uint64_t max_steps = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t max_states = std::numeric_limits<std::uint64_t>::max();

  // Checked before each instruction; a run without any skips the look-up.
  void stop_at(std::uint16_t address) {
    stop_addresses.set(address);
    any_stop_address = true;
  }
  std::bitset<0x10000> stop_addresses;
  bool any_stop_address = false;
};

struct RunResult {
  StopReason reason = StopReason::Steps;
  std::uint64_t instructions = 0;
};

// What a plain run shows nobody.
struct Unwatched {
  void before_instruction(const Core&) {}
  void instruction_ran(const Core&, std::uint16_t, std::uint64_t) {}
  void interrupt_entered(const Core&, int, std::uint64_t) {}
};

// The plain board's devices: nothing changes by itself as time passes.
struct NoDevices {
  void advance(Core&) {}
  static constexpr std::uint64_t next_event() { return kNever; }
};

// Watcher: before_instruction(core), instruction_ran(core, its address, the state count
// when it started) and interrupt_entered(core, the interrupt, the state count when the entry
// started). Devices: advance(core) brings them up to the core's state count (the pins and
// flags they drive with them), next_event() is the state count of their next change.
template <class Watcher, class Devices>
RunResult run(Core& core, const RunLimits& limits, Watcher& watcher, Devices& devices) {
  RunResult result{StopReason::Steps, 0};
  for (;;) {
    devices.advance(core);
    const std::uint64_t start = core.states();
    if (start >= limits.max_states) {
      result.reason = StopReason::MaxStates;
      return result;
    }
    if (result.instructions >= limits.max_steps) return result;
    if (const int interrupt = core.pending_interrupt()) [[unlikely]] {
      core.enter_interrupt(interrupt);
      watcher.interrupt_entered(core, interrupt, start);
      continue;
    }
    // Only an interrupt ends idle state: time passes to the devices' next change, unless
    // there is none or interrupts are disabled.
    if (core.idle()) [[unlikely]] {
      const std::uint64_t event = devices.next_event();
      if (event == kNever || (core.st() & kInterruptEnable) == 0) {
        result.reason = StopReason::IdleForever;
        return result;
      }
      const std::uint64_t wake = std::min(event, limits.max_states);
      core.idle_steps(wake > start ? (wake - start + 5) / 6 : 1);
      continue;
    }
    const std::uint16_t pc = core.pc();
    if (limits.any_stop_address && limits.stop_addresses.test(pc)) [[unlikely]] {
      result.reason = StopReason::Until;
      return result;
    }
    watcher.before_instruction(core);
    if (core.execute() == Outcome::Undefined) [[unlikely]] {
      result.reason = StopReason::Undefined;
      return result;
    }
    ++result.instructions;
    watcher.instruction_ran(core, pc, start);
  }
}

template <class Watcher>
RunResult run(Core& core, const RunLimits& limits, Watcher& watcher) {
  NoDevices none;
  return run(core, limits, watcher, none);
}

}  // namespace kora::sim
