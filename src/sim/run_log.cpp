#include "sim/run_log.h"

#include <cstdio>

#include "isa/operand_syntax.h"
#include "sim/disassembly.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

constexpr std::size_t kBytesColumns = 11;
constexpr std::size_t kDisassemblyColumns = 24;

void pad(std::string& text, std::size_t width) {
  text.append(text.size() < width ? width - text.size() : 0, ' ');
}

std::string state_count(std::uint64_t states) {
  char text[24];
  std::snprintf(text, sizeof text, "%10llu", static_cast<unsigned long long>(states));
  return text;
}

// ST's bits C, N, Z and I, each a letter when set and a dot when clear.
std::string status_letters(std::uint8_t st) {
  std::string letters = "CNZI";
  for (int bit = 0; bit < 4; ++bit) {
    if ((st & (0x80 >> bit)) == 0) letters[static_cast<std::size_t>(bit)] = '.';
  }
  return letters;
}

}  // namespace

std::string register_values(const Core& core) {
  return register_name(REGISTER_A) + "=" + hex_byte(core.reg(REGISTER_A)) + " " +
         register_name(REGISTER_B) + "=" + hex_byte(core.reg(REGISTER_B)) +
         " SP=" + hex_byte(core.sp()) + " " + STATUS_NAME + "=" + hex_byte(core.st());
}

void RunLog::before_instruction(const Core& core) {
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    bytes_[i] = core.byte(static_cast<std::uint16_t>(core.pc() + i));
  }
  start_ = core.states();
}

void RunLog::instruction_ran(const Core& core, std::uint16_t pc, std::uint64_t start) {
  if (options_.trace) {
    const Disassembly instruction = disassemble(bytes_, pc, options_.names);
    std::string line = state_count(start) + " " + hex_word(pc) + "  ";
    std::string bytes;
    for (int i = 0; i < instruction.length; ++i) {
      bytes += (i == 0 ? "" : " ") + hex_byte(bytes_[static_cast<std::size_t>(i)]);
    }
    pad(bytes, kBytesColumns);
    std::string text = instruction.text;
    pad(text, kDisassemblyColumns);
    line += bytes + " " + text + " " + register_values(core) + " " + status_letters(core.st()) +
            " +" + std::to_string(core.states() - start) + "\n";
    out_.write(line);
  }
  out_.write(writes_);
  writes_.clear();
}

void RunLog::interrupt_entered(const Core& core, int interrupt, std::uint64_t start) {
  if (!options_.trace) return;
  const auto vector = static_cast<unsigned>(0xFFFE - 2 * interrupt);
  out_.write(state_count(start) + " ----  INT" + std::to_string(interrupt) + " entry, vector >" +
             hex_word(vector) + " -> >" + hex_word(core.pc()) + "  SP=" + hex_byte(core.sp()) +
             " " + STATUS_NAME + "=" + hex_byte(core.st()) + " +" +
             std::to_string(core.states() - start) + "\n");
}

void RunLog::memory_written(std::uint16_t address, std::uint8_t value) {
  for (const AddressRange& range : options_.watched) {
    if (address < range.first || address > range.last) continue;
    writes_ += "MW " + std::to_string(start_) + " >" + hex_word(address) + " <- >" +
               hex_byte(value) + "\n";
    return;
  }
}

void RunLog::peripheral_written(std::uint8_t number, std::uint8_t value) {
  if (!options_.peripheral_writes) return;
  writes_ += "PF " + std::to_string(start_) + " P" + std::to_string(number) + " >" +
             hex_word(0x100u + number) + " <- >" + hex_byte(value) + "\n";
}

}  // namespace kora::sim
