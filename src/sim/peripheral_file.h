// The peripheral registers around the core: every one except the two interrupt control
// registers, which the core itself defines. A board puts its devices behind them.
#pragma once

#include <array>
#include <cstdint>

namespace kora::sim {

class PeripheralFile {
 public:
  virtual ~PeripheralFile() = default;
  // A read may have side effects (a receive buffer emptied); the core makes exactly the
  // reads and writes its instructions describe.
  virtual std::uint8_t read(std::uint8_t number) = 0;
  virtual void write(std::uint8_t number, std::uint8_t value) = 0;
};

// The plain board's peripheral registers: each a latch that reads back the last value
// written, >00 before any write.
class LatchFile final : public PeripheralFile {
 public:
  std::uint8_t read(std::uint8_t number) override { return latches_[number]; }
  void write(std::uint8_t number, std::uint8_t value) override { latches_[number] = value; }

 private:
  std::array<std::uint8_t, 256> latches_{};
};

}  // namespace kora::sim
