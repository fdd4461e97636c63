// The VORTAN8 core: the register file and memory, PC, SP, ST, the two interrupt control
// registers, and one instruction or interrupt entry at a time, each with its state count.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "sim/peripheral_file.h"

namespace kora::sim {

// Bits of ST; bits 3-0 are always 0.
inline constexpr std::uint8_t kCarry = 0x80;
inline constexpr std::uint8_t kNegative = 0x40;
inline constexpr std::uint8_t kZero = 0x20;
inline constexpr std::uint8_t kInterruptEnable = 0x10;

// A state count that no run reaches: the time of an event that never comes.
inline constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// The peripheral registers the core defines.
inline constexpr std::uint8_t kIocnt0 = 0;
inline constexpr std::uint8_t kIocnt1 = 16;

// Told of every write a program makes to memory, a register or the peripheral file.
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  // Registers are the bytes at >0000->00FF.
  virtual void memory_written(std::uint16_t address, std::uint8_t value) = 0;
  virtual void peripheral_written(std::uint8_t number, std::uint8_t value) = 0;
};

// What a board puts at the addresses of >0200->FFFF that are not RAM (ROM, empty ranges,
// devices): a program's write there goes to it instead of memory.
class MemoryDevices {
 public:
  virtual ~MemoryDevices() = default;
  virtual void write_memory(std::uint16_t address, std::uint8_t value) = 0;
};

struct CoreOptions {
  unsigned register_count = 256;  // 128 on the small parts
  bool undefined_as_nop = false;  // an undefined opcode does nothing for 5 states
};

enum class Outcome : std::uint8_t { Ran, Undefined };

class Core {
 public:
  explicit Core(PeripheralFile& peripherals, CoreOptions options = {});

  // The end of reset: ST, IOCNT0 and IOCNT1 cleared, SP = >FF, then the TRAP 0 sequence
  // pushes PC (>0000) and loads it from the reset vector. The state count starts at 0.
  void reset();

  // One instruction at PC; an undefined opcode leaves everything as it was.
  Outcome execute() {
    const std::uint8_t opcode =
        (pc_ >> 8) == 1 ? read_peripheral(static_cast<std::uint8_t>(pc_)) : memory_[pc_];
    return kHandlers[opcode](*this);
  }
  // The highest-priority interrupt that is enabled, flagged and let in by ST's I bit (1 to
  // 5), or 0.
  int pending_interrupt() const {
    if (requests_ == 0 || (st_ & kInterruptEnable) == 0) return 0;
    return __builtin_ctz(requests_) + 1;
  }
  // The entry sequence of interrupt 1 to 5: 19 states, 17 from idle state.
  void enter_interrupt(int number);
  bool idle() const { return idle_; }
  // Time passing in idle state, in steps of 6 states.
  void idle_steps(std::uint64_t steps) { states_ += 6 * steps; }

  // INT1 and INT3 follow their pins; the devices of INT2, INT4 and INT5 set their flags.
  void set_pin(int interrupt, bool active);
  void raise_flag(int interrupt);

  std::uint16_t pc() const { return pc_; }
  std::uint8_t sp() const { return sp_; }
  std::uint8_t st() const { return st_; }
  std::uint64_t states() const { return states_; }
  std::uint8_t reg(std::uint8_t number) const { return memory_[number]; }
  std::uint8_t iocnt0() const { return read_peripheral_core(kIocnt0); }
  std::uint8_t iocnt1() const { return read_peripheral_core(kIocnt1); }
  unsigned register_count() const { return register_count_; }
  // A byte of memory outside the peripheral file, as a loader or a test sees it.
  std::uint8_t byte(std::uint16_t address) const { return memory_[address]; }

  // Set from outside the program (a loader, a test, the command line); never observed.
  void set_pc(std::uint16_t value) { pc_ = value; }
  void set_sp(std::uint8_t value) { sp_ = value; }
  void set_st(std::uint8_t value) { st_ = value & 0xF0; }
  void set_reg(std::uint8_t number, std::uint8_t value) {
    if (number < register_count_) memory_[number] = value;
  }
  void set_byte(std::uint16_t address, std::uint8_t value) { memory_[address] = value; }

  // Null for none; the fast path checks once per write.
  void observe(WriteObserver* observer) { observer_ = observer; }
  // The writes to the addresses set in taken go to devices instead of memory; null for a
  // board that is all RAM.
  void attach(MemoryDevices* devices, const std::bitset<0x10000>* taken) {
    memory_devices_ = devices;
    taken_ = taken;
  }

 private:
  template <std::uint8_t kOpcode>
  static Outcome run_opcode(Core& core);
  template <unsigned kForm, unsigned kOperation>
  void two_operand();
  template <unsigned kForm, unsigned kOperation>
  void peripheral_operation();
  template <unsigned kForm, unsigned kOperation>
  void extended();
  template <std::uint8_t kOpcode>
  void move_double();
  template <unsigned kForm, unsigned kOperation>
  void single_register();
  template <std::uint8_t kOpcode>
  void no_operand();
  template <std::uint8_t kOpcode>
  void special_move();

  using Handler = Outcome (*)(Core&);
  template <std::size_t... kOpcodes>
  static constexpr std::array<Handler, 256> make_handlers(std::index_sequence<kOpcodes...>);
  static const std::array<Handler, 256> kHandlers;

  std::uint8_t fetch() {
    const std::uint8_t value =
        (pc_ >> 8) == 1 ? read_peripheral(static_cast<std::uint8_t>(pc_)) : memory_[pc_];
    ++pc_;
    return value;
  }
  void write_reg(std::uint8_t number, std::uint8_t value) {
    if (number >= register_count_) return;
    memory_[number] = value;
    if (observer_ != nullptr) [[unlikely]]
      observer_->memory_written(number, value);
  }
  // R[n−1]:R[n], n − 1 modulo 256.
  std::uint16_t pair(std::uint8_t number) const {
    return static_cast<std::uint16_t>(reg(static_cast<std::uint8_t>(number - 1)) << 8 |
                                      reg(number));
  }
  void write_pair(std::uint8_t number, std::uint16_t value);
  std::uint8_t read_memory(std::uint16_t address);
  void write_memory(std::uint16_t address, std::uint8_t value);
  std::uint16_t read_word(std::uint16_t address);
  std::uint8_t read_peripheral(std::uint8_t number);
  std::uint8_t read_peripheral_core(std::uint8_t number) const;
  void write_peripheral(std::uint8_t number, std::uint8_t value);
  void push(std::uint8_t value) {
    ++sp_;
    write_reg(sp_, value);
  }
  std::uint8_t pull() { return reg(sp_--); }
  void push_pc() {
    push(static_cast<std::uint8_t>(pc_ >> 8));
    push(static_cast<std::uint8_t>(pc_));
  }
  void pull_pc() {
    const std::uint8_t low = pull();
    pc_ = static_cast<std::uint16_t>(pull() << 8 | low);
  }
  // A relative jump by the displacement, 2 more states, when taken.
  void jump_if(bool taken, std::uint8_t displacement) {
    if (!taken) return;
    pc_ = static_cast<std::uint16_t>(pc_ + static_cast<std::int8_t>(displacement));
    states_ += 2;
  }
  void set_status(bool carry, std::uint8_t value) {
    st_ = static_cast<std::uint8_t>((st_ & kInterruptEnable) | (carry ? kCarry : 0) |
                                    (value & 0x80 ? kNegative : 0) | (value == 0 ? kZero : 0));
  }
  void set_logical(std::uint8_t value) { set_status(false, value); }
  void update_requests();

  std::array<std::uint8_t, 0x10000> memory_{};  // >0000->00FF the register file
  PeripheralFile& peripherals_;
  WriteObserver* observer_ = nullptr;
  MemoryDevices* memory_devices_ = nullptr;
  const std::bitset<0x10000>* taken_ = nullptr;
  std::uint64_t states_ = 0;
  unsigned register_count_;
  bool undefined_as_nop_;
  std::uint16_t pc_ = 0;
  std::uint8_t sp_ = 0;
  std::uint8_t st_ = 0;
  bool idle_ = false;
  std::uint8_t iocnt0_ = 0;  // enables, bits 7-6 and the INT2 flag
  std::uint8_t iocnt1_ = 0;  // enables and the INT4 and INT5 flags
  bool int1_pin_ = false;
  bool int3_pin_ = false;
  std::uint8_t requests_ = 0;  // bit n − 1: interrupt n enabled and flagged
};

}  // namespace kora::sim
