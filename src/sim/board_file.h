// The board file: TOML that describes a board, read into a BoardDescription.
//
//   [[memory]]                    # rom, ram or none; the rest of >0200->FFFF is none
//   kind = "rom"
//   first = 0xF000
//   last = 0xFFFF
//
//   [[switches]]                  # also [[latch]], with the value before any write
//   port = 4
//   value = 0x5A
//
//   [serial]                      # on P17, P21, P22 and P23, with INT4
//   input = "HELLO\r"             # or input_file = "keys.txt"
//   states_per_character = 1040
//   xon_xoff = true
//   after = ["> ", "QUIT\r"]      # prompt, text, prompt, text...
//
//   [[write_only]]
//   name = "printer"
//   first = 0x8000
//   last = 0x80FF
//   busy_states = 500
//   ready_pin = 3
//
//   [[pin]]
//   interrupt = 1
//   active = true
#pragma once

#include <optional>
#include <string>

#include "link/diagnostics.h"
#include "platform/platform.h"
#include "sim/board_description.h"

namespace kora::sim {

// The board of the file at path. A file that cannot be read or parsed, an unknown device or
// key, a value of the wrong type or out of range, overlapping regions or two devices on one
// register is an error with the file's line, reported, and nullopt. An input file is read
// from beside the board file unless its path is absolute.
std::optional<BoardDescription> read_board_file(FileSystem& files, const std::string& path,
                                                link::Diagnostics& diagnostics);

}  // namespace kora::sim
