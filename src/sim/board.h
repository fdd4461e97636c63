// A board at run time: its memory map and devices around one core, as a board description
// gives them. The board is the core's peripheral file and takes the writes to memory that is
// not RAM; the run loop lets its devices catch up with the core's state count before each
// instruction.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board_description.h"
#include "sim/core.h"
#include "sim/peripheral_file.h"
#include "sim/run_loop.h"
#include "sim/serial_port.h"
#include "sim/write_only_device.h"

namespace kora::sim {

class Board final : public PeripheralFile, public MemoryDevices {
 public:
  explicit Board(const BoardDescription& description);

  // A board without devices or regions: what the run loop need not advance.
  bool plain() const { return plain_; }

  // Puts the board around the core after its images are loaded and it is reset: empty
  // memory reads >FF, the pins take their levels.
  void connect(Core& core);

  // The run loop's devices.
  void advance(Core& core) {
    if (core.states() >= next_event_) [[unlikely]]
      catch_up(core);
  }
  std::uint64_t next_event() const { return next_event_; }

  std::uint8_t read(std::uint8_t number) override;
  void write(std::uint8_t number, std::uint8_t value) override;
  void write_memory(std::uint16_t address, std::uint8_t value) override;
  // A peripheral register as a test sees it: read without side effects, written as the
  // program would write it.
  std::uint8_t peek(std::uint8_t number) const;
  void poke(std::uint8_t number, std::uint8_t value) { write(number, value); }

  bool has_serial() const { return serial_.has_value(); }
  // More serial input; the serial output so far. The board has a serial port.
  void send(std::string_view text);
  const std::string& serial_output() const { return serial_->output(); }
  // The codes the named write-only device received, or null when it has none.
  const std::vector<std::uint8_t>* codes(const std::string& device) const;

  // What the run left on the board: "serial output: "...".", one line a write-only device.
  std::string report() const;

 private:
  enum class Port : std::uint8_t { Latch, Switches, Serial };

  void catch_up(Core& core);
  void schedule();
  std::uint64_t now() const { return core_ != nullptr ? core_->states() : 0; }

  bool plain_;
  std::array<Port, 256> ports_{};
  std::array<std::uint8_t, 256> values_{};  // of the latches and switches
  std::optional<SerialPort> serial_;
  std::vector<WriteOnlyDevice> write_only_;
  std::vector<PinDescription> pins_;
  std::unique_ptr<std::bitset<0x10000>> taken_;  // the addresses that are not RAM
  std::unique_ptr<MemoryKinds> kinds_;
  Core* core_ = nullptr;
  std::uint64_t next_event_ = kNever;
};

// The run loop on the board; a plain board has nothing to advance, and the core runs as
// fast as without one.
template <class Watcher>
RunResult run_on(Board& board, Core& core, const RunLimits& limits, Watcher& watcher) {
  if (board.plain()) return run(core, limits, watcher);
  return run(core, limits, watcher, board);
}

}  // namespace kora::sim
