// The serial port on P17, P21, P22 and P23: its input sent from a text at a pace of states
// per character while the receiver is enabled, its output captured.
//
//   P17 write  the mode: kept by the chip, no effect here (the line has no speed or format)
//   P17 read   status: bit 0 transmit buffer free, bit 1 a character received, bit 2
//              transmitter empty, bit 4 overrun (a character came before the last was read)
//   P21        control, read back: bit 0 transmitter enable, bit 2 receiver enable; a write
//              with bit 4 clears the overrun bit
//   P22 read   the character received; it clears status bit 1
//   P23 write  the character to send; sent at once while the transmitter is enabled, held
//              until it is enabled otherwise
//
// Each character received raises INT4's flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/board_description.h"
#include "sim/core.h"

namespace kora::sim {

class SerialPort {
 public:
  explicit SerialPort(const SerialDescription& description);

  // A program's access at the state count now; a read may have a side effect.
  std::uint8_t read(std::uint8_t number);
  void write(std::uint8_t number, std::uint8_t value, std::uint64_t now);
  // What a read would return, without its side effect.
  std::uint8_t peek(std::uint8_t number) const;

  // The characters that have arrived by now.
  void catch_up(std::uint64_t now, Core& core);
  std::uint64_t next_event() const { return next_arrival_; }

  // More input, sent after what is waiting.
  void send(std::string_view text, std::uint64_t now);
  const std::string& output() const { return output_; }

 private:
  bool receiving() const;
  // A character starts to arrive when the receiver can take input and none is under way.
  void resume(std::uint64_t now);
  void transmit(std::uint8_t value, std::uint64_t now);

  std::string input_;
  std::size_t next_input_ = 0;
  std::uint64_t pace_;
  bool xon_xoff_;
  std::vector<std::pair<std::string, std::string>> after_;
  std::size_t next_after_ = 0;
  std::size_t prompt_from_ = 0;  // where in the output the next prompt is looked for
  std::string output_;

  std::uint8_t control_ = 0;
  bool stopped_ = false;  // by XOFF
  std::uint8_t received_ = 0;
  bool full_ = false;
  bool overrun_ = false;
  std::uint8_t transmitted_ = 0;
  bool holding_ = false;  // a character waits for the transmitter
  std::uint64_t next_arrival_ = kNever;
};

}  // namespace kora::sim
