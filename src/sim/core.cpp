#include "sim/core.h"

#include <utility>

namespace kora::sim {
namespace {

constexpr std::uint8_t kA = 0;
constexpr std::uint8_t kB = 1;

// Bits of IOCNT0 and IOCNT1 that a write sets from its value, and their flag bits, which a
// write of 1 clears.
constexpr std::uint8_t kIocnt0Written = 0xD5;
constexpr std::uint8_t kIocnt0Flags = 0x2A;
constexpr std::uint8_t kIocnt1Written = 0x05;
constexpr std::uint8_t kIocnt1Flags = 0x0A;

constexpr std::uint8_t low_byte(unsigned value) { return static_cast<std::uint8_t>(value); }

// The decimal rules: the sum or difference with its correction, and the decimal carry (for
// a subtraction, the decimal borrow).
struct Decimal {
  std::uint8_t result;
  bool high;
};

constexpr Decimal decimal_add(std::uint8_t d, std::uint8_t s, unsigned carry) {
  const bool low = (d & 0x0F) + (s & 0x0F) + carry >= 10;
  const unsigned high_sum = (d >> 4) + (s >> 4);
  const bool high = high_sum > 9 || (high_sum == 9 && low);
  const unsigned correction = (low ? 0x06 : 0) + (high ? 0x60 : 0);
  return {low_byte(d + s + carry + correction), high};
}

constexpr Decimal decimal_subtract(std::uint8_t d, std::uint8_t s, unsigned borrow) {
  const bool low = static_cast<int>(d & 0x0F) - static_cast<int>(borrow) < (s & 0x0F);
  const bool high = (d >> 4) < (s >> 4) || ((d >> 4) == (s >> 4) && low);
  const unsigned correction = (low ? 0x06 : 0) + (high ? 0x60 : 0);
  return {low_byte(d - s - borrow - correction), high};
}

constexpr bool is_undefined(std::uint8_t opcode) {
  const unsigned high = opcode >> 4;
  const unsigned low = opcode & 0x0F;
  if (high >= 1 && high <= 7) return low <= 1;
  switch (opcode) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x0C:
    case 0x0F:
    case 0x81:
    case 0x89:
    case 0x8F:
    case 0x90:
    case 0x99:
    case 0x9F:
    case 0xA0:
    case 0xA1:
    case 0xA9:
    case 0xAF: return true;
    default: return false;
  }
}

}  // namespace

Core::Core(PeripheralFile& peripherals, CoreOptions options)
    : peripherals_(peripherals),
      register_count_(options.register_count),
      undefined_as_nop_(options.undefined_as_nop) {}

void Core::reset() {
  st_ = 0;
  iocnt0_ = 0;
  iocnt1_ = 0;
  update_requests();
  idle_ = false;
  sp_ = 0xFF;
  pc_ = 0;
  push_pc();
  pc_ = read_word(0xFFFE);
  states_ = 0;
}

void Core::enter_interrupt(int number) {
  if (number == 2) iocnt0_ &= ~0x08;
  if (number == 4) iocnt1_ &= ~0x02;
  if (number == 5) iocnt1_ &= ~0x08;
  update_requests();
  push(st_);
  push_pc();
  st_ = 0;
  pc_ = read_word(static_cast<std::uint16_t>(0xFFFE - 2 * number));
  states_ += idle_ ? 17 : 19;
  idle_ = false;
}

void Core::set_pin(int interrupt, bool active) {
  (interrupt == 1 ? int1_pin_ : int3_pin_) = active;
  update_requests();
}

void Core::raise_flag(int interrupt) {
  if (interrupt == 2) iocnt0_ |= 0x08;
  if (interrupt == 4) iocnt1_ |= 0x02;
  if (interrupt == 5) iocnt1_ |= 0x08;
  update_requests();
}

void Core::update_requests() {
  const std::uint8_t control0 = read_peripheral_core(kIocnt0);
  // Each enable bit sits just below its flag bit.
  const auto requested = [](std::uint8_t control, int enable) {
    return (control >> enable & 1) != 0 && (control >> (enable + 1) & 1) != 0;
  };
  requests_ = static_cast<std::uint8_t>(
      (requested(control0, 0) ? 0x01 : 0) | (requested(control0, 2) ? 0x02 : 0) |
      (requested(control0, 4) ? 0x04 : 0) | (requested(iocnt1_, 0) ? 0x08 : 0) |
      (requested(iocnt1_, 2) ? 0x10 : 0));
}

void Core::write_pair(std::uint8_t number, std::uint16_t value) {
  write_reg(static_cast<std::uint8_t>(number - 1), static_cast<std::uint8_t>(value >> 8));
  write_reg(number, static_cast<std::uint8_t>(value));
}

std::uint8_t Core::read_memory(std::uint16_t address) {
  if ((address >> 8) == 1) return read_peripheral(static_cast<std::uint8_t>(address));
  return memory_[address];
}

void Core::write_memory(std::uint16_t address, std::uint8_t value) {
  if (address < 0x100) return write_reg(static_cast<std::uint8_t>(address), value);
  if (address < 0x200) return write_peripheral(static_cast<std::uint8_t>(address), value);
  if (observer_ != nullptr) observer_->memory_written(address, value);
  if (taken_ != nullptr && taken_->test(address)) [[unlikely]]
    return memory_devices_->write_memory(address, value);
  memory_[address] = value;
}

std::uint16_t Core::read_word(std::uint16_t address) {
  const std::uint8_t high = read_memory(address);
  return static_cast<std::uint16_t>(high << 8 |
                                    read_memory(static_cast<std::uint16_t>(address + 1)));
}

std::uint8_t Core::read_peripheral_core(std::uint8_t number) const {
  if (number == kIocnt0) {
    return static_cast<std::uint8_t>(iocnt0_ | (int1_pin_ ? 0x02 : 0) | (int3_pin_ ? 0x20 : 0));
  }
  return iocnt1_;
}

std::uint8_t Core::read_peripheral(std::uint8_t number) {
  if (number == kIocnt0 || number == kIocnt1) return read_peripheral_core(number);
  return peripherals_.read(number);
}

void Core::write_peripheral(std::uint8_t number, std::uint8_t value) {
  if (observer_ != nullptr) observer_->peripheral_written(number, value);
  if (number == kIocnt0) {
    iocnt0_ =
        static_cast<std::uint8_t>((value & kIocnt0Written) | (iocnt0_ & kIocnt0Flags & ~value));
  } else if (number == kIocnt1) {
    iocnt1_ =
        static_cast<std::uint8_t>((value & kIocnt1Written) | (iocnt1_ & kIocnt1Flags & ~value));
  } else {
    return peripherals_.write(number, value);
  }
  update_requests();
}

// Format 5: the form is the opcode's high nibble, the operation its low nibble.
template <unsigned kForm, unsigned kOperation>
void Core::two_operand() {
  constexpr unsigned kStates[] = {0, 8, 7, 8, 10, 7, 5, 9};
  std::uint8_t s = 0;
  std::uint8_t d = kA;
  if constexpr (kForm == 1 || kForm == 3 || kForm == 4) s = reg(fetch());
  if constexpr (kForm == 2 || kForm == 5 || kForm == 7) s = fetch();
  if constexpr (kForm == 6) s = reg(kB);
  if constexpr (kForm == 3 || kForm == 5) d = kB;
  if constexpr (kForm == 4 || kForm == 7) d = fetch();
  states_ += kStates[kForm];
  const unsigned x = reg(d);
  const unsigned carry = st_ >> 7;
  if constexpr (kOperation == 0x2) {
    write_reg(d, s);
    set_logical(s);
  } else if constexpr (kOperation >= 0x3 && kOperation <= 0x5) {
    const std::uint8_t result = low_byte(kOperation == 0x3   ? x & s
                                         : kOperation == 0x4 ? x | s
                                                             : x ^ s);
    write_reg(d, result);
    set_logical(result);
  } else if constexpr (kOperation == 0x6 || kOperation == 0x7) {
    const std::uint8_t tested = low_byte(kOperation == 0x6 ? x & s : s & ~x);
    set_logical(tested);
    states_ += 2;
    jump_if(tested != 0, fetch());
  } else if constexpr (kOperation == 0x8 || kOperation == 0x9) {
    const unsigned sum = x + s + (kOperation == 0x9 ? carry : 0);
    write_reg(d, low_byte(sum));
    set_status(sum > 0xFF, low_byte(sum));
  } else if constexpr (kOperation == 0xA || kOperation == 0xB || kOperation == 0xD) {
    const unsigned borrow = kOperation == 0xB ? 1 - carry : 0;
    const std::uint8_t result = low_byte(x - s - borrow);
    if constexpr (kOperation != 0xD) write_reg(d, result);
    set_status(x >= s + borrow, result);
  } else if constexpr (kOperation == 0xC) {
    const unsigned product = x * s;
    write_reg(kA, low_byte(product >> 8));
    write_reg(kB, low_byte(product));
    set_logical(low_byte(product >> 8));
    states_ += 39;
  } else {
    const Decimal result = kOperation == 0xE ? decimal_add(low_byte(x), s, carry)
                                             : decimal_subtract(low_byte(x), s, 1 - carry);
    write_reg(d, result.result);
    set_status(kOperation == 0xE ? result.high : !result.high, result.result);
    states_ += 2;
  }
}

// Format 7: the source is A (>8x), B (>9x) or an immediate (>Ax).
template <unsigned kForm, unsigned kOperation>
void Core::peripheral_operation() {
  constexpr unsigned kStates[] = {10, 9, 11};
  const std::uint8_t s = kForm == 0x8 ? reg(kA) : kForm == 0x9 ? reg(kB) : fetch();
  const std::uint8_t number = fetch();
  states_ += kStates[kForm - 0x8];
  const std::uint8_t v = read_peripheral(number);
  if constexpr (kOperation == 0x6 || kOperation == 0x7) {
    const std::uint8_t tested = low_byte(kOperation == 0x6 ? v & s : s & ~v);
    set_logical(tested);
    states_ += 1;
    jump_if(tested != 0, fetch());
  } else {
    const std::uint8_t result = low_byte(kOperation == 0x2   ? s
                                         : kOperation == 0x3 ? v & s
                                         : kOperation == 0x4 ? v | s
                                                             : v ^ s);
    write_peripheral(number, result);
    set_logical(result);
  }
}

// Formats 4: the address is direct (>8x), a register pair (>9x) or indexed by B (>Ax).
template <unsigned kForm, unsigned kOperation>
void Core::extended() {
  constexpr unsigned kStates[][5] = {
      {11, 11, 10, 12, 14}, {10, 10, 9, 11, 13}, {13, 13, 12, 14, 16}};
  std::uint16_t address;
  if constexpr (kForm == 0x9) {
    address = pair(fetch());
  } else {
    const std::uint8_t high = fetch();
    address = static_cast<std::uint16_t>(high << 8 | fetch());
    if constexpr (kForm == 0xA) address = static_cast<std::uint16_t>(address + reg(kB));
  }
  states_ += kStates[kForm - 0x8][kOperation - 0xA];
  if constexpr (kOperation == 0xA) {
    const std::uint8_t value = read_memory(address);
    write_reg(kA, value);
    set_logical(value);
  } else if constexpr (kOperation == 0xB) {
    write_memory(address, reg(kA));
    set_logical(reg(kA));
  } else if constexpr (kOperation == 0xC) {
    pc_ = address;
  } else if constexpr (kOperation == 0xD) {
    const std::uint8_t a = reg(kA);
    const std::uint8_t m = read_memory(address);
    set_status(a >= m, low_byte(a - m));
  } else {
    push_pc();
    pc_ = address;
  }
}

// Format 6: MOVD from an immediate word (>88), a register pair (>98) or an immediate word
// plus B (>A8).
template <std::uint8_t kOpcode>
void Core::move_double() {
  std::uint16_t value;
  if constexpr (kOpcode == 0x98) {
    value = pair(fetch());
    states_ += 14;
  } else {
    const std::uint8_t high = fetch();
    value = static_cast<std::uint16_t>(high << 8 | fetch());
    if constexpr (kOpcode == 0xA8) value = static_cast<std::uint16_t>(value + reg(kB));
    states_ += kOpcode == 0x88 ? 15 : 17;
  }
  write_pair(fetch(), value);
  st_ = static_cast<std::uint8_t>((st_ & kInterruptEnable) | (value & 0x8000 ? kNegative : 0) |
                                  ((value >> 8) == 0 ? kZero : 0));
}

// Format 2: the operand is A (>Bx), B (>Cx) or R n (>Dx).
template <unsigned kForm, unsigned kOperation>
void Core::single_register() {
  const std::uint8_t n = kForm == 0xB ? kA : kForm == 0xC ? kB : fetch();
  states_ += kForm == 0xD ? 7 : 5;
  const std::uint8_t x = reg(n);
  const unsigned carry = st_ >> 7;
  if constexpr (kOperation == 0x2 || kOperation == 0x3) {
    const std::uint8_t result = low_byte(kOperation == 0x2 ? x - 1 : x + 1);
    write_reg(n, result);
    set_status(kOperation == 0x2 ? x != 0x00 : x == 0xFF, result);
  } else if constexpr (kOperation == 0x4) {
    write_reg(n, low_byte(~x));
    set_logical(low_byte(~x));
  } else if constexpr (kOperation == 0x5) {
    write_reg(n, 0);
    set_logical(0);
  } else if constexpr (kOperation == 0x6) {
    const std::uint8_t old_b = reg(kB);
    write_reg(n, old_b);
    write_reg(kB, x);
    set_logical(old_b);
    states_ += 1;
  } else if constexpr (kOperation == 0x7) {
    const std::uint8_t result = low_byte(x << 4 | x >> 4);
    write_reg(n, result);
    set_status((result & 1) != 0, result);
    states_ += 3;
  } else if constexpr (kOperation == 0x8) {
    push(x);
    set_logical(x);
    states_ += 1;
  } else if constexpr (kOperation == 0x9) {
    const std::uint8_t value = pull();
    write_reg(n, value);
    set_logical(value);
    states_ += 1;
  } else if constexpr (kOperation == 0xA) {
    const std::uint8_t result = low_byte(x - 1);
    write_reg(n, result);
    states_ += 2;
    jump_if(result != 0, fetch());
  } else if constexpr (kOperation == 0xB) {
    const std::uint16_t old = pair(n);
    const auto result = static_cast<std::uint16_t>(old - 1);
    write_pair(n, result);
    st_ = static_cast<std::uint8_t>((st_ & kInterruptEnable) | (old != 0 ? kCarry : 0) |
                                    (result & 0x8000 ? kNegative : 0) |
                                    ((result >> 8) == 0 ? kZero : 0));
    states_ += 4;
  } else {
    std::uint8_t result;
    bool out;
    if constexpr (kOperation == 0xC || kOperation == 0xD) {
      out = (x & 1) != 0;
      result = low_byte(x >> 1 | (kOperation == 0xC ? x << 7 : carry << 7));
    } else {
      out = (x & 0x80) != 0;
      result = low_byte(x << 1 | (kOperation == 0xE ? x >> 7 : carry));
    }
    write_reg(n, result);
    set_status(out, result);
  }
}

// The moves and tests in the cells of the single-register rows that have no operation of
// their own: >B0, >B1, >C0, >C1, >D0, >D1.
template <std::uint8_t kOpcode>
void Core::special_move() {
  if constexpr (kOpcode == 0xB0) {
    set_logical(reg(kA));
    states_ += 6;
  } else if constexpr (kOpcode == 0xB1) {
    write_reg(kA, reg(kB));
    set_logical(reg(kB));
    states_ += 5;
  } else if constexpr (kOpcode == 0xC0) {
    write_reg(kB, reg(kA));
    set_logical(reg(kA));
    states_ += 6;
  } else if constexpr (kOpcode == 0xC1) {
    set_logical(reg(kB));
    states_ += 5;
  } else {
    const std::uint8_t value = reg(kOpcode == 0xD0 ? kA : kB);
    write_reg(fetch(), value);
    set_logical(value);
    states_ += kOpcode == 0xD0 ? 8 : 7;
  }
}

// Format 1 and PUSH ST, POP ST.
template <std::uint8_t kOpcode>
void Core::no_operand() {
  if constexpr (kOpcode == 0x00) {
    states_ += 4;
  } else if constexpr (kOpcode == 0x01) {
    idle_ = true;
    states_ += 6;
  } else if constexpr (kOpcode == 0x05 || kOpcode == 0x06) {
    st_ = kOpcode == 0x05 ? 0xF0 : 0x00;
    states_ += 5;
  } else if constexpr (kOpcode == 0x07) {
    st_ = static_cast<std::uint8_t>((st_ & kInterruptEnable) | kCarry | kZero);
    states_ += 5;
  } else if constexpr (kOpcode == 0x08) {
    st_ = pull() & 0xF0;
    states_ += 6;
  } else if constexpr (kOpcode == 0x09) {
    write_reg(kB, sp_);
    states_ += 6;
  } else if constexpr (kOpcode == 0x0A) {
    pull_pc();
    states_ += 7;
  } else if constexpr (kOpcode == 0x0B) {
    pull_pc();
    st_ = pull() & 0xF0;
    states_ += 9;
  } else if constexpr (kOpcode == 0x0D) {
    sp_ = reg(kB);
    states_ += 5;
  } else {
    static_assert(kOpcode == 0x0E);
    push(st_);
    states_ += 6;
  }
}

template <std::uint8_t kOpcode>
Outcome Core::run_opcode(Core& core) {
  constexpr unsigned kHigh = kOpcode >> 4;
  constexpr unsigned kLow = kOpcode & 0x0F;
  if constexpr (is_undefined(kOpcode)) {
    if (!core.undefined_as_nop_) return Outcome::Undefined;
    ++core.pc_;
    core.states_ += 5;
    return Outcome::Ran;
  } else {
    if constexpr (kHigh == 0x0 || kOpcode == 0x0E) {
      ++core.pc_;
      core.no_operand<kOpcode>();
    } else if constexpr (kHigh <= 0x7) {
      ++core.pc_;
      core.two_operand<kHigh, kLow>();
    } else if constexpr (kOpcode == 0x80 || kOpcode == 0x91) {
      ++core.pc_;
      const std::uint8_t value = core.read_peripheral(core.fetch());
      core.write_reg(kOpcode == 0x80 ? kA : kB, value);
      core.set_logical(value);
      core.states_ += kOpcode == 0x80 ? 9 : 8;
    } else if constexpr (kHigh <= 0xA && kLow <= 0x7) {
      ++core.pc_;
      core.peripheral_operation<kHigh, kLow>();
    } else if constexpr (kHigh <= 0xA && kLow == 0x8) {
      ++core.pc_;
      core.move_double<kOpcode>();
    } else if constexpr (kHigh <= 0xA) {
      ++core.pc_;
      core.extended<kHigh, kLow>();
    } else if constexpr (kHigh <= 0xD && kLow <= 0x1) {
      ++core.pc_;
      core.special_move<kOpcode>();
    } else if constexpr (kHigh <= 0xD) {
      ++core.pc_;
      core.single_register<kHigh, kLow>();
    } else if constexpr (kOpcode <= 0xE7) {
      ++core.pc_;
      const std::uint8_t displacement = core.fetch();
      const std::uint8_t st = core.st_;
      constexpr unsigned kCondition = kLow;
      bool taken = true;
      if constexpr (kCondition == 1) taken = (st & kNegative) != 0;
      if constexpr (kCondition == 2) taken = (st & kZero) != 0;
      if constexpr (kCondition == 3) taken = (st & kCarry) != 0;
      if constexpr (kCondition == 4) taken = (st & (kNegative | kZero)) == 0;
      if constexpr (kCondition == 5) taken = (st & kNegative) == 0;
      if constexpr (kCondition == 6) taken = (st & kZero) == 0;
      if constexpr (kCondition == 7) taken = (st & kCarry) == 0;
      core.states_ += 5;
      core.jump_if(taken, displacement);
    } else {
      constexpr unsigned kTrap = 0xFF - kOpcode;
      ++core.pc_;
      core.push_pc();
      core.pc_ = core.read_word(static_cast<std::uint16_t>(0xFFFE - 2 * kTrap));
      core.states_ += 14;
    }
    return Outcome::Ran;
  }
}

template <std::size_t... kOpcodes>
constexpr std::array<Core::Handler, 256> Core::make_handlers(std::index_sequence<kOpcodes...>) {
  return {&Core::run_opcode<static_cast<std::uint8_t>(kOpcodes)>...};
}

const std::array<Core::Handler, 256> Core::kHandlers =
    Core::make_handlers(std::make_index_sequence<256>());

}  // namespace kora::sim
