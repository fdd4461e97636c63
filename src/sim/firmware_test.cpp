#include "sim/firmware_test.h"

#include <memory>
#include <optional>

#include "objfile/printable.h"
#include "sim/board.h"
#include "sim/core.h"
#include "sim/firmware_test_file.h"
#include "sim/images.h"
#include "sim/run_loop.h"
#include "sim/symbol_names.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

// A call returns here: an address in the register file, which no routine runs.
constexpr std::uint16_t kReturnAddress = 0x0000;

std::string value_text(const Place& place, std::uint64_t value) {
  switch (place.kind) {
    case Place::Bit:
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
  CaseRun(const link::Image& image, const BoardDescription& board,
          const FirmwareTestOptions& options)
      : board_(board),
        core_(std::make_unique<Core>(board_,
                                     CoreOptions{options.registers, options.undefined_as_nop})),
        max_cycles_(options.max_cycles) {
    copy_image(image, *core_);
    core_->reset();
    board_.connect(*core_);
  }

  // "" when the step went as it should, else why not.
  std::string step(const Step& step) {
    switch (step.kind) {
      case Step::Set:
        if (step.place.kind == Place::Serial) {
          board_.send(step.text);
        } else {
          set(step.place, step.value);
        }
        return "";
      case Step::Call:
        core_->set_pc(kReturnAddress);
        // The pushes of a CALL from the return address.
        set(Place{Place::StackPointer, 0, ""}, static_cast<std::uint8_t>(core_->sp() + 2));
        core_->set_reg(static_cast<std::uint8_t>(core_->sp() - 1), kReturnAddress >> 8);
        core_->set_reg(core_->sp(), kReturnAddress & 0xFF);
        return run_to(static_cast<std::uint16_t>(step.value), kReturnAddress, "return");
      case Step::RunUntil: return run_to(core_->pc(), static_cast<std::uint16_t>(step.value), "");
      case Step::Expect: {
        if (step.place.kind == Place::Serial) return expect_serial(step.text);
        if (step.place.kind == Place::Device) return expect_codes(step);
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
    const RunResult result = run_on(board_, *core_, *limits, nobody);
    last_states_ = core_->states() - start;
    const std::string at = " at >" + hex_word(core_->pc());
    switch (result.reason) {
      case StopReason::Until:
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
      case Place::States:
      case Place::Serial:
      case Place::Device: break;
    }
  }

  std::string expect_serial(const std::string& expected) const {
    const std::string& got = board_.serial_output();
    if (got == expected) return "";
    return "expected serial \"" + objfile::printable(expected) + "\", got \"" +
           objfile::printable(got) + "\"";
  }

  std::string expect_codes(const Step& step) const {
    const std::string name = step.place.text.substr(std::string("device ").size());
    const std::vector<std::uint8_t>& got = *board_.codes(name);
    if (got == step.codes) return "";
    const auto list = [](const std::vector<std::uint8_t>& codes) {
      std::string text;
      for (const std::uint8_t code : codes) {
        text += text.empty() ? ">" : " >";
        text += hex_byte(code);
      }
      return text.empty() ? std::string("no codes") : text;
    };
    return "expected " + step.place.text + " " + list(step.codes) + ", got " + list(got);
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
      case Place::Serial:
      case Place::Device: break;
    }
    return 0;
  }

  // Registers through the register file, peripheral registers as the board has them.
  void set_memory(std::uint16_t address, std::uint8_t value) {
    if (address < 0x100) return core_->set_reg(static_cast<std::uint8_t>(address), value);
    if (address < 0x200) return board_.poke(static_cast<std::uint8_t>(address), value);
    core_->set_byte(address, value);
  }
  // The interrupt control registers are the core's.
  std::uint8_t memory(std::uint16_t address) const {
    if (address == 0x100 + kIocnt0) return core_->iocnt0();
    if (address == 0x100 + kIocnt1) return core_->iocnt1();
    if (address >= 0x100 && address < 0x200) {
      return board_.peek(static_cast<std::uint8_t>(address));
    }
    return core_->byte(address);
  }

  Board board_;
  std::unique_ptr<Core> core_;
  std::uint64_t max_cycles_;
  std::uint64_t last_states_ = 0;
};

}  // namespace

int run_firmware_tests(const std::string& path, const FirmwareTestOptions& options,
                       FileSystem& files, OutputStream& out, link::Diagnostics& diagnostics) {
  const std::optional<std::string> text = read_input_file(files, path, diagnostics);
  if (!text) return 1;
  const std::optional<TestFile> file = parse_test_file(path, *text, files, diagnostics);
  if (!file) return 1;
  const std::optional<link::Image> image = load_images(
      file->images, options.object_base, loadable_memory(file->board), files, diagnostics);
  if (!image) return 1;

  std::size_t passed = 0;
  std::size_t failed = 0;
  for (const TestCase& test : file->cases) {
    CaseRun run(*image, file->board, options);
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
  if (options.summary) {
    out.write(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed\n");
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace kora::sim
