// The firmware test file as data: the images and symbols it loads, and its cases, each a
// list of steps (set, call, run until, expect) with their lines, and the board they run on.
// Read by run_firmware_tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "platform/platform.h"
#include "sim/board_description.h"
#include "sim/symbol_names.h"

namespace kora::sim {

// What a set or an expect names.
struct Place {
  enum Kind {
    Register,
    StackPointer,
    Status,
    ProgramCounter,
    Bit,
    Byte,
    Word,
    States,
    Serial,  // set: its input; expect: its output
    Device,  // a write-only device's codes
  } kind;
  std::uint16_t index = 0;  // the register, the bit's mask, the address, the device
  std::string text;         // as written: "A", "[BUFFER]"
};

enum class Comparison { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Step {
  enum Kind { Set, Call, RunUntil, Expect } kind = Set;
  std::size_t line = 0;
  Place place{Place::Register, 0, ""};
  Comparison comparison = Comparison::Equal;
  std::uint64_t value = 0;          // or the address called or run to
  std::string text;                 // for the serial port
  std::vector<std::uint8_t> codes;  // for a device
};

struct TestCase {
  std::string name;
  std::size_t line = 0;
  std::vector<Step> steps;
};

struct TestFile {
  std::vector<std::string> images;
  BoardDescription board;  // the plain board unless the file names one
  std::optional<SymbolNames> names;
  std::vector<TestCase> cases;
};

// The file's statements in order; symbols are resolved as the lines are read, so that an
// unknown name, statement or place is an error with its line, reported, and nullopt.
std::optional<TestFile> parse_test_file(const std::string& path, const std::string& text,
                                        FileSystem& files, link::Diagnostics& diagnostics);

}  // namespace kora::sim
