// The kora-sim command line: the images, where the run starts and when it stops, the
// registers preset, and the part.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "sim/run_log.h"

namespace kora::sim {

// A run that nobody limits ends here: well under a second of the plain board.
inline constexpr std::uint64_t kDefaultMaxCycles = 100'000'000;

// "--set R5=3F": a register (A, B, R0 to R255, SP or ST) and its value.
struct RegisterSetting {
  std::string name;
  std::uint8_t number = 0;  // of Rn, A (0) and B (1)
  std::uint8_t value = 0;
};

struct SimOptions {
  std::vector<std::string> images;  // in command-line order
  std::uint16_t base = 0;           // --base: the first object module's section
  std::optional<std::uint16_t> start;
  std::uint64_t steps = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t max_cycles = kDefaultMaxCycles;
  std::vector<std::uint16_t> until;
  std::vector<RegisterSetting> settings;
  bool trace = false;
  std::string trace_file;  // --trace-file: "" for standard output
  bool pf_log = false;
  std::vector<AddressRange> watched;  // --watch LO-HI
  std::string symbols;                // --symbols FILE
  std::string board;                  // --board FILE: "" for the plain board
  std::string test;                   // --test FILE: run its firmware tests
  unsigned registers = 256;           // --registers 128 for the small parts
  bool undefined_as_nop = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct SimCommandLine {
  SimOptions options;
  std::string error;  // "" when the command line is sound
};

// Options may stand anywhere among the images; "--" makes every later argument an image. A
// value follows its option as the next argument or after '=' (--steps=10). Addresses and
// values are hexadecimal, with or without ">" or "0x"; --base is read as the linker reads it.
SimCommandLine parse_sim_command_line(const std::vector<std::string>& args);

std::string help_text();
std::string usage_line();

}  // namespace kora::sim
