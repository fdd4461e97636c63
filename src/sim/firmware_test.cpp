#include "sim/firmware_test.h"

#include <cctype>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "link/options.h"
#include "sim/core.h"
#include "sim/images.h"
#include "sim/peripheral_file.h"
#include "sim/run_loop.h"
#include "sim/symbol_names.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

constexpr std::uint16_t kMemoryFirst = 0x0200;
constexpr std::uint16_t kMemoryLast = 0xFFFF;
// A call returns here: an address in the register file, which no routine runs.
constexpr std::uint16_t kReturnAddress = 0x0000;

// What a set or an expect names.
struct Place {
  enum Kind { Register, StackPointer, Status, ProgramCounter, Bit, Byte, Word, States } kind;
  std::uint16_t index = 0;  // the register, the bit's mask, the address
  std::string text;         // as written: "A", "[BUFFER]"
};

enum class Comparison { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Step {
  enum Kind { Set, Call, RunUntil, Expect } kind;
  std::size_t line = 0;
  Place place{Place::Register, 0, ""};
  Comparison comparison = Comparison::Equal;
  std::uint64_t value = 0;  // or the address called or run to
};

struct TestCase {
  std::string name;
  std::size_t line = 0;
  std::vector<Step> steps;
};

struct TestFile {
  std::vector<std::string> images;
  std::optional<SymbolNames> names;
  std::vector<TestCase> cases;
};

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

class Parser {
 public:
  Parser(const std::string& path, FileSystem& files, link::Diagnostics& diagnostics)
      : path_(path), files_(files), diagnostics_(diagnostics) {}

  std::optional<TestFile> parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_;
      if (!statement(line)) return std::nullopt;
    }
    if (file_.cases.empty()) return fail("no test case in the file");
    return std::move(file_);
  }

 private:
  std::nullopt_t fail(const std::string& message) {
    diagnostics_.error(path_, line_, message);
    return std::nullopt;
  }
  bool error(const std::string& message) {
    diagnostics_.error(path_, line_, message);
    return false;
  }

  bool statement(const std::string& line) {
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) return true;
    const std::string& keyword = words[0];
    if (keyword == "load" || keyword == "symbols") {
      if (words.size() != 2) return error(keyword + " takes one file name");
      const std::string name = words[1][0] == '/' ? words[1] : directory_of(path_) + words[1];
      if (keyword == "load") {
        file_.images.push_back(name);
        return true;
      }
      return read_symbols(name);
    }
    if (keyword == "test") {
      const std::size_t open = line.find('"');
      const std::size_t close = line.rfind('"');
      if (open == std::string::npos || close == open) return error("test takes a quoted name");
      file_.cases.push_back({line.substr(open + 1, close - open - 1), line_, {}});
      return true;
    }
    if (file_.cases.empty()) return error("'" + keyword + "' before the first test");
    Step step{Step::Set, line_};
    if (keyword == "call" || keyword == "run") {
      const bool call = keyword == "call";
      if (call ? words.size() != 2 : words.size() != 3 || words[1] != "until") {
        return error(call ? "call takes a routine" : "run takes 'until' and an address");
      }
      const std::optional<std::uint16_t> address = value_of(words.back(), 0xFFFF);
      if (!address) return false;
      step.kind = call ? Step::Call : Step::RunUntil;
      step.value = *address;
    } else if (keyword == "set" || keyword == "expect") {
      step.kind = keyword == "set" ? Step::Set : Step::Expect;
      std::size_t at = 1;
      if (words.size() > at && words[at] == "word") ++at;
      if (words.size() <= at) return error(keyword + " takes a place and a value");
      const std::optional<Place> place = place_of(words[at], at == 2);
      if (!place) return false;
      step.place = *place;
      ++at;
      if (words.size() == at + 2 && step.kind == Step::Expect) {
        const std::string& op = words[at];
        step.comparison = op == "=="   ? Comparison::Equal
                          : op == "<"  ? Comparison::Less
                          : op == "<=" ? Comparison::LessOrEqual
                          : op == ">"  ? Comparison::Greater
                          : op == ">=" ? Comparison::GreaterOrEqual
                                       : Comparison::Equal;
        if (op != "==" && op != "<" && op != "<=" && op != ">" && op != ">=") {
          return error("unknown comparison '" + op + "'");
        }
        ++at;
      }
      if (words.size() != at + 1) return error(keyword + " takes a place and a value");
      if (step.place.kind == Place::States && step.kind == Step::Set) {
        return error("the states cannot be set");
      }
      std::optional<std::uint64_t> value;
      if (step.place.kind == Place::States) {
        value = count_of(words[at]);
      } else if (const std::optional<std::uint16_t> number =
                     value_of(words[at], limit_of(step.place))) {
        value = *number;
      }
      if (!value) return false;
      step.value = *value;
    } else {
      return error("unknown statement '" + keyword + "'");
    }
    file_.cases.back().steps.push_back(step);
    return true;
  }

  bool read_symbols(const std::string& name) {
    std::string text;
    std::string reason;
    if (!read_whole_file(files_, name, text, reason))
      return error("cannot open " + name + ": " + reason);
    std::string error;
    file_.names = SymbolNames::parse(text, error);
    if (!file_.names) {
      diagnostics_.error(name, std::stoul(error), error.substr(error.find(' ') + 1));
      return false;
    }
    return true;
  }

  static unsigned limit_of(const Place& place) {
    switch (place.kind) {
      case Place::Bit: return 1;
      case Place::ProgramCounter:
      case Place::Word: return 0xFFFF;
      default: return 0xFF;
    }
  }

  std::optional<std::uint64_t> count_of(const std::string& text) {
    const std::optional<unsigned> count = link::parse_number(text, 0xFFFFFFFF);
    if (!count) return fail("invalid count '" + text + "'");
    return *count;
  }

  // A number (>0C, 0x0C, 12) or a name from the symbol file.
  std::optional<std::uint16_t> value_of(const std::string& text, unsigned max) {
    if (const std::optional<unsigned> number = link::parse_number(text, max)) {
      return static_cast<std::uint16_t>(*number);
    }
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '>')) {
      return fail("invalid value '" + text + "'");
    }
    if (!file_.names) return fail("unknown symbol '" + text + "' (no symbol file loaded)");
    const std::optional<std::uint16_t> address = file_.names->address_of(text);
    if (!address) return fail("unknown symbol '" + text + "'");
    if (*address > max) return fail("'" + text + "' is too large here");
    return address;
  }

  std::optional<Place> place_of(const std::string& text, bool word) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
      const std::optional<std::uint16_t> address =
          value_of(text.substr(1, text.size() - 2), 0xFFFF);
      if (!address) return std::nullopt;
      return Place{word ? Place::Word : Place::Byte, *address, (word ? "word " : "") + text};
    }
    if (word) return fail("'word' takes a memory place, as [>3000]");
    const std::string name = upper(text);
    if (name == "A" || name == "B")
      return Place{Place::Register, static_cast<std::uint16_t>(name == "A" ? 0 : 1), name};
    if (name == "SP") return Place{Place::StackPointer, 0, name};
    if (name == "ST") return Place{Place::Status, 0, name};
    if (name == "PC") return Place{Place::ProgramCounter, 0, name};
    if (name == "STATES") return Place{Place::States, 0, "states"};
    const std::string bits = "CNZI";
    if (name.size() == 1 && bits.find(name[0]) != std::string::npos) {
      return Place{Place::Bit, static_cast<std::uint16_t>(0x80 >> bits.find(name[0])), name};
    }
    if (name.size() > 1 && name[0] == 'R') {
      const std::optional<unsigned> number = link::parse_number(name.substr(1), 255);
      if (number && std::isdigit(static_cast<unsigned char>(name[1]))) {
        return Place{Place::Register, static_cast<std::uint16_t>(*number), name};
      }
    }
    return fail("unknown place '" + text + "'");
  }

  const std::string& path_;
  FileSystem& files_;
  link::Diagnostics& diagnostics_;
  std::size_t line_ = 0;
  TestFile file_;
};

std::string value_text(const Place& place, std::uint64_t value) {
  switch (place.kind) {
    case Place::Bit: return std::to_string(value);
    case Place::States: return std::to_string(value);
    case Place::ProgramCounter:
    case Place::Word: return ">" + hex_word(static_cast<unsigned>(value));
    default: return ">" + hex_byte(static_cast<unsigned>(value));
  }
}

const char* comparison_text(Comparison comparison) {
  switch (comparison) {
    case Comparison::Equal: return "";
    case Comparison::Less: return "< ";
    case Comparison::LessOrEqual: return "<= ";
    case Comparison::Greater: return "> ";
    case Comparison::GreaterOrEqual: return ">= ";
  }
  return "";
}

bool holds(Comparison comparison, std::uint64_t got, std::uint64_t expected) {
  switch (comparison) {
    case Comparison::Equal: return got == expected;
    case Comparison::Less: return got < expected;
    case Comparison::LessOrEqual: return got <= expected;
    case Comparison::Greater: return got > expected;
    case Comparison::GreaterOrEqual: return got >= expected;
  }
  return false;
}

// One case on a fresh machine.
class CaseRun {
 public:
  CaseRun(const link::Image& image, const FirmwareTestOptions& options)
      : core_(std::make_unique<Core>(latches_, CoreOptions{options.registers, false})),
        max_cycles_(options.max_cycles) {
    for (std::size_t a = kMemoryFirst; a <= kMemoryLast; ++a) {
      const auto address = static_cast<std::uint16_t>(a);
      if (image.written(address)) core_->set_byte(address, image.byte(address));
    }
    core_->reset();
  }

  // "" when the step went as it should, else why not.
  std::string step(const Step& step) {
    switch (step.kind) {
      case Step::Set: set(step.place, step.value); return "";
      case Step::Call:
        core_->set_pc(kReturnAddress);
        // The pushes of a CALL from the return address.
        set(Place{Place::StackPointer, 0, ""}, static_cast<std::uint8_t>(core_->sp() + 2));
        core_->set_reg(static_cast<std::uint8_t>(core_->sp() - 1), kReturnAddress >> 8);
        core_->set_reg(core_->sp(), kReturnAddress & 0xFF);
        return run_to(static_cast<std::uint16_t>(step.value), kReturnAddress, "return");
      case Step::RunUntil: return run_to(core_->pc(), static_cast<std::uint16_t>(step.value), "");
      case Step::Expect: {
        const std::uint64_t got = get(step.place);
        if (holds(step.comparison, got, step.value)) return "";
        return "expected " + step.place.text + " " + comparison_text(step.comparison) +
               value_text(step.place, step.value) + ", got " + value_text(step.place, got);
      }
    }
    return "";
  }

 private:
  std::string run_to(std::uint16_t from, std::uint16_t stop, const char* what) {
    core_->set_pc(from);
    const auto limits = std::make_unique<RunLimits>();
    limits->max_states = core_->states() + max_cycles_;
    limits->stop_at(stop);
    const std::uint64_t start = core_->states();
    Unwatched nobody;
    const RunResult result = run(*core_, *limits, nobody);
    last_states_ = core_->states() - start;
    const std::string at = " at >" + hex_word(core_->pc());
    switch (result.reason) {
      case StopReason::Until: return "";
      case StopReason::Steps: return "";
      case StopReason::MaxStates:
        return std::string("ran ") + std::to_string(last_states_) + " states without a " +
               (*what ? what : "stop at >" + hex_word(stop)) + " (--max-cycles)";
      case StopReason::Undefined:
        return "undefined opcode >" + hex_byte(core_->byte(core_->pc())) + at;
      case StopReason::IdleForever: return "idle with nothing to wake the core" + at;
    }
    return "";
  }

  void set(const Place& place, std::uint64_t value) {
    const auto byte = static_cast<std::uint8_t>(value);
    switch (place.kind) {
      case Place::Register: core_->set_reg(static_cast<std::uint8_t>(place.index), byte); break;
      case Place::StackPointer: core_->set_sp(byte); break;
      case Place::Status: core_->set_st(byte); break;
      case Place::ProgramCounter: core_->set_pc(static_cast<std::uint16_t>(value)); break;
      case Place::Bit:
        core_->set_st(static_cast<std::uint8_t>(value != 0 ? core_->st() | place.index
                                                           : core_->st() & ~place.index));
        break;
      case Place::Byte: set_memory(place.index, byte); break;
      case Place::Word:
        set_memory(place.index, static_cast<std::uint8_t>(value >> 8));
        set_memory(static_cast<std::uint16_t>(place.index + 1), byte);
        break;
      case Place::States: break;
    }
  }

  std::uint64_t get(const Place& place) {
    switch (place.kind) {
      case Place::Register: return core_->reg(static_cast<std::uint8_t>(place.index));
      case Place::StackPointer: return core_->sp();
      case Place::Status: return core_->st();
      case Place::ProgramCounter: return core_->pc();
      case Place::Bit: return (core_->st() & place.index) != 0 ? 1 : 0;
      case Place::Byte: return memory(place.index);
      case Place::Word:
        return static_cast<std::uint64_t>(memory(place.index)) << 8 |
               memory(static_cast<std::uint16_t>(place.index + 1));
      case Place::States: return last_states_;
    }
    return 0;
  }

  // Registers through the register file, peripheral registers as their latches hold them.
  void set_memory(std::uint16_t address, std::uint8_t value) {
    if (address < 0x100) return core_->set_reg(static_cast<std::uint8_t>(address), value);
    if (address < 0x200) return latches_.write(static_cast<std::uint8_t>(address), value);
    core_->set_byte(address, value);
  }
  std::uint8_t memory(std::uint16_t address) {
    if (address >= 0x100 && address < 0x200) {
      return latches_.read(static_cast<std::uint8_t>(address));
    }
    return core_->byte(address);
  }

  LatchFile latches_;
  std::unique_ptr<Core> core_;
  std::uint64_t max_cycles_;
  std::uint64_t last_states_ = 0;
};

}  // namespace

int run_firmware_tests(const std::string& path, const FirmwareTestOptions& options,
                       FileSystem& files, OutputStream& out, link::Diagnostics& diagnostics) {
  std::string text;
  std::string reason;
  if (!read_whole_file(files, path, text, reason)) {
    diagnostics.error(path, 0, "cannot open: " + reason);
    return 1;
  }
  const std::optional<TestFile> file = Parser(path, files, diagnostics).parse(text);
  if (!file) return 1;
  const std::optional<link::Image> image =
      load_images(file->images, options.object_base, kMemoryFirst, kMemoryLast, files, diagnostics);
  if (!image) return 1;

  std::size_t passed = 0;
  std::size_t failed = 0;
  for (const TestCase& test : file->cases) {
    CaseRun run(*image, options);
    std::string failure;
    std::size_t line = test.line;
    for (const Step& step : test.steps) {
      failure = run.step(step);
      line = step.line;
      if (!failure.empty()) break;
    }
    if (failure.empty()) {
      out.write(path + ":" + std::to_string(test.line) + ": passed: " + test.name + "\n");
      ++passed;
    } else {
      out.write(path + ":" + std::to_string(line) + ": error: " + failure + "\n");
      ++failed;
    }
  }
  out.write(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
  return failed == 0 ? 0 : 1;
}

}  // namespace kora::sim
