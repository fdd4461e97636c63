// What surrounds the core on a board, as its board file describes it: memory regions, the
// devices on the peripheral registers and in memory, and the interrupt pins. The plain
// board, described by nothing, has RAM from >0200 to >FFFF and a latch on every peripheral
// register.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/address_range.h"

namespace kora::sim {

// The peripheral registers of the family's serial port.
inline constexpr std::uint8_t kSerialStatus = 17;  // read: status; write: the mode
inline constexpr std::uint8_t kSerialControl1 = 21;
inline constexpr std::uint8_t kReceiveBuffer = 22;
inline constexpr std::uint8_t kTransmitBuffer = 23;
inline constexpr std::uint8_t kSerialRegisters[] = {kSerialStatus, kSerialControl1, kReceiveBuffer,
                                                    kTransmitBuffer};

struct MemoryRegion {
  enum Kind : std::uint8_t { Ram, Rom, None, Device };  // Device: a write-only device's range
  Kind kind = Ram;
  AddressRange range;
};

// A peripheral register that holds a value: a latch reads back what was written (value
// before any write), a bank of input switches always reads value.
struct FixedPort {
  std::uint8_t number = 0;
  std::uint8_t value = 0;
};

struct SerialDescription {
  std::string input;  // sent from the start of the run
  std::uint64_t states_per_character = 1000;
  bool xon_xoff = false;  // the program's XOFF stops the input until its XON
  // Each text is sent once the output shows its prompt, the pairs in turn.
  std::vector<std::pair<std::string, std::string>> after;
};

// A device that takes a code by a write to base + code and is then busy for a while.
struct WriteOnlyDescription {
  std::string name;
  AddressRange range;
  std::uint64_t busy_states = 0;
  int ready_pin = 0;  // 1 or 3: the interrupt pin its ready line drives; 0 for none
};

struct PinDescription {
  int interrupt = 1;  // 1 or 3
  bool active = false;
};

struct BoardDescription {
  std::vector<MemoryRegion> regions;  // none: the plain board's RAM; else the rest is empty
  std::vector<FixedPort> latches;
  std::vector<FixedPort> switches;
  std::optional<SerialDescription> serial;
  std::vector<WriteOnlyDescription> write_only;
  std::vector<PinDescription> pins;
};

// What each address is on the board; the register and peripheral files below >0200 are the
// core's and count as None here.
using MemoryKinds = std::array<MemoryRegion::Kind, 0x10000>;
std::unique_ptr<MemoryKinds> memory_kinds(const BoardDescription& board);

// The addresses images may be loaded into: ROM and RAM.
std::bitset<0x10000> loadable_memory(const BoardDescription& board);

}  // namespace kora::sim
