#include "sim/serial_port.h"

namespace kora::sim {
namespace {

constexpr std::uint8_t kTransmitterEnable = 0x01;
constexpr std::uint8_t kReceiverEnable = 0x04;
constexpr std::uint8_t kErrorReset = 0x10;

constexpr std::uint8_t kTransmitFree = 0x01;
constexpr std::uint8_t kReceived = 0x02;
constexpr std::uint8_t kTransmitterEmpty = 0x04;
constexpr std::uint8_t kOverrun = 0x10;

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;

}  // namespace

SerialPort::SerialPort(const SerialDescription& description)
    : input_(description.input),
      pace_(description.states_per_character),
      xon_xoff_(description.xon_xoff),
      after_(description.after) {}

bool SerialPort::receiving() const {
  return (control_ & kReceiverEnable) != 0 && !stopped_ && next_input_ < input_.size();
}

void SerialPort::resume(std::uint64_t now) {
  if (next_arrival_ == kNever && receiving()) next_arrival_ = now + pace_;
}

std::uint8_t SerialPort::peek(std::uint8_t number) const {
  switch (number) {
    case kSerialStatus:
      return static_cast<std::uint8_t>((holding_ ? 0 : kTransmitFree | kTransmitterEmpty) |
                                       (full_ ? kReceived : 0) | (overrun_ ? kOverrun : 0));
    case kSerialControl1: return control_;
    case kReceiveBuffer: return received_;
    default: return transmitted_;
  }
}

std::uint8_t SerialPort::read(std::uint8_t number) {
  if (number == kReceiveBuffer) full_ = false;
  return peek(number);
}

void SerialPort::write(std::uint8_t number, std::uint8_t value, std::uint64_t now) {
  if (number == kTransmitBuffer) {
    transmitted_ = value;
    holding_ = true;
    if ((control_ & kTransmitterEnable) != 0) transmit(value, now);
  } else if (number == kSerialControl1) {
    control_ = static_cast<std::uint8_t>(value & ~kErrorReset);
    if ((value & kErrorReset) != 0) overrun_ = false;
    if ((value & kTransmitterEnable) != 0 && holding_) transmit(transmitted_, now);
    // A character under way is lost when the receiver is disabled.
    if ((value & kReceiverEnable) == 0) next_arrival_ = kNever;
    resume(now);
  }
  // The mode (P17) changes nothing: the simulated line has no speed or format.
}

void SerialPort::transmit(std::uint8_t value, std::uint64_t now) {
  holding_ = false;
  if (xon_xoff_ && (value == kXoff || value == kXon)) {
    stopped_ = value == kXoff;
    if (stopped_) next_arrival_ = kNever;
    resume(now);
    return;
  }
  output_ += static_cast<char>(value);
  if (next_after_ == after_.size()) return;
  const std::string& prompt = after_[next_after_].first;
  if (output_.size() - prompt_from_ >= prompt.size() &&
      output_.compare(output_.size() - prompt.size(), prompt.size(), prompt) == 0) {
    prompt_from_ = output_.size();
    send(after_[next_after_++].second, now);
  }
}

void SerialPort::send(std::string_view text, std::uint64_t now) {
  input_ += text;
  resume(now);
}

void SerialPort::catch_up(std::uint64_t now, Core& core) {
  while (next_arrival_ <= now) {
    overrun_ = overrun_ || full_;
    received_ = static_cast<std::uint8_t>(input_[next_input_++]);
    full_ = true;
    core.raise_flag(4);
    next_arrival_ = receiving() ? next_arrival_ + pace_ : kNever;
  }
}

}  // namespace kora::sim
