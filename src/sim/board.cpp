#include "sim/board.h"

#include <algorithm>

#include "objfile/printable.h"
#include "text/hex.h"

namespace kora::sim {

Board::Board(const BoardDescription& description)
    : plain_(description.regions.empty() && description.latches.empty() &&
             description.switches.empty() && !description.serial &&
             description.write_only.empty() && description.pins.empty()),
      pins_(description.pins),
      kinds_(memory_kinds(description)) {
  for (const FixedPort& latch : description.latches) values_[latch.number] = latch.value;
  for (const FixedPort& switches : description.switches) {
    ports_[switches.number] = Port::Switches;
    values_[switches.number] = switches.value;
  }
  if (description.serial) {
    serial_.emplace(*description.serial);
    for (const std::uint8_t number : kSerialRegisters) ports_[number] = Port::Serial;
  }
  for (const WriteOnlyDescription& device : description.write_only)
    write_only_.emplace_back(device);
}

void Board::connect(Core& core) {
  core_ = &core;
  if (plain_) return;
  taken_ = std::make_unique<std::bitset<0x10000>>();
  for (std::size_t a = 0x200; a < kinds_->size(); ++a) {
    const MemoryRegion::Kind kind = (*kinds_)[a];
    if (kind == MemoryRegion::Ram) continue;
    taken_->set(a);
    if (kind != MemoryRegion::Rom) core.set_byte(static_cast<std::uint16_t>(a), 0xFF);
  }
  core.attach(this, taken_.get());
  for (const PinDescription& pin : pins_) core.set_pin(pin.interrupt, pin.active);
  for (const WriteOnlyDevice& device : write_only_) device.connect(core);
  schedule();
}

void Board::catch_up(Core& core) {
  const std::uint64_t states = core.states();
  if (serial_) serial_->catch_up(states, core);
  for (WriteOnlyDevice& device : write_only_) device.catch_up(states, core);
  schedule();
}

void Board::schedule() {
  next_event_ = serial_ ? serial_->next_event() : kNever;
  for (const WriteOnlyDevice& device : write_only_) {
    next_event_ = std::min(next_event_, device.next_event());
  }
}

std::uint8_t Board::read(std::uint8_t number) {
  if (ports_[number] == Port::Serial) return serial_->read(number);
  return values_[number];
}

std::uint8_t Board::peek(std::uint8_t number) const {
  if (ports_[number] == Port::Serial) return serial_->peek(number);
  return values_[number];
}

void Board::write(std::uint8_t number, std::uint8_t value) {
  switch (ports_[number]) {
    case Port::Latch: values_[number] = value; return;
    case Port::Switches: return;
    case Port::Serial:
      serial_->write(number, value, now());
      schedule();
      return;
  }
}

void Board::write_memory(std::uint16_t address, std::uint8_t) {
  if ((*kinds_)[address] != MemoryRegion::Device) return;  // ROM and empty memory keep nothing
  for (WriteOnlyDevice& device : write_only_) {
    if (!device.contains(address)) continue;
    device.write(address, now(), *core_);
    schedule();
    return;
  }
}

void Board::send(std::string_view text) {
  serial_->send(text, now());
  schedule();
}

const std::vector<std::uint8_t>* Board::codes(const std::string& device) const {
  for (const WriteOnlyDevice& each : write_only_) {
    if (each.name() == device) return &each.codes();
  }
  return nullptr;
}

std::string Board::report() const {
  std::string text;
  if (serial_) text += "serial output: \"" + objfile::printable(serial_->output()) + "\"\n";
  for (const WriteOnlyDevice& device : write_only_) {
    text += "device " + objfile::printable(device.name()) + ":";
    for (const std::uint8_t code : device.codes()) text += " >" + hex_byte(code);
    text += device.codes().empty() ? " no codes\n" : "\n";
  }
  return text;
}

}  // namespace kora::sim
