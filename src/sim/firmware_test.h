// Firmware tests: a file of test cases, each run from reset on a fresh machine, with the
// registers, status bits and memory set and expected as a user writes them.
//
//   load rom.hex
//   symbols rom.sym
//   test "adds two bytes"
//     set A >05
//     call ADD8            # runs until the routine returns
//     expect A >0C
//     expect C 0
//     expect states <= 40
#pragma once

#include <cstdint>
#include <string>

#include "link/diagnostics.h"
#include "platform/platform.h"

namespace kora::sim {

// What the tests take from the command line; the images and the board come from the file.
struct FirmwareTestOptions {
  std::uint16_t object_base = 0;
  std::uint64_t max_cycles = 0;  // for each call or run of a case
  unsigned registers = 256;
  bool undefined_as_nop = false;
  bool summary = true;  // "N passed, N failed"; --quiet leaves it out
};

// Runs every case of the file: one line per case on out ("FILE:LINE: error: expected A >0C,
// got >0B" for a failure), then "N passed, N failed". Returns 0 when every case passed, 1
// when one failed or the file (or what it loads) has an error, which diagnostics reports
// with its line before any case runs.
int run_firmware_tests(const std::string& path, const FirmwareTestOptions& options,
                       FileSystem& files, OutputStream& out, link::Diagnostics& diagnostics);

}  // namespace kora::sim
