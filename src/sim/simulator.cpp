#include "sim/simulator.h"

#include <memory>

#include "link/diagnostics.h"
#include "sim/board.h"
#include "sim/board_file.h"
#include "sim/core.h"
#include "sim/firmware_test.h"
#include "sim/images.h"
#include "sim/options.h"
#include "sim/run_log.h"
#include "sim/run_loop.h"
#include "sim/symbol_names.h"
#include "text/hex.h"
#include "tool/version.h"

namespace kora::sim {
namespace {

void apply(const RegisterSetting& setting, Core& core) {
  if (setting.name == "SP") {
    core.set_sp(setting.value);
  } else if (setting.name == "ST") {
    core.set_st(setting.value);
  } else {
    core.set_reg(setting.number, setting.value);
  }
}

std::string stop_text(const RunResult& result, const Core& core) {
  switch (result.reason) {
    case StopReason::Steps: return "steps done";
    case StopReason::Until: return "stop address reached";
    case StopReason::MaxStates: return "state limit reached";
    case StopReason::Undefined: return "undefined opcode >" + hex_byte(core.byte(core.pc()));
    case StopReason::IdleForever: return "idle with nothing to wake the core";
  }
  return "";
}

std::string counted(std::uint64_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "undefined opcode >02 at >F005: 12 instructions, 98 states, A=00 B=3A SP=01 ST=00".
std::string summary(const RunResult& result, const Core& core) {
  return stop_text(result, core) + " at >" + hex_word(core.pc()) + ": " +
         counted(result.instructions, "instruction") + ", " + counted(core.states(), "state") +
         ", " + register_values(core) + "\n";
}

// The paths of the files the run reads: images without their "@ADDR", and the symbols.
std::vector<std::string> input_paths(const SimOptions& options) {
  std::vector<std::string> paths;
  for (const std::string& name : options.images) paths.push_back(image_name(name).path);
  if (!options.symbols.empty()) paths.push_back(options.symbols);
  if (!options.board.empty()) paths.push_back(options.board);
  return paths;
}

// The trace file, a new version that replaces an earlier one only when complete; null after
// an error. It must not be one of the run's inputs.
std::unique_ptr<OutputFile> open_trace(const SimOptions& options, FileSystem& files,
                                       link::Diagnostics& diagnostics) {
  const FileIdentity trace = files.identify(options.trace_file);
  for (const std::string& path : input_paths(options)) {
    if (trace.same_file_as(files.identify(path))) {
      diagnostics.error(options.trace_file, 0, "the trace would replace the input " + path);
      return nullptr;
    }
  }
  std::string reason;
  std::unique_ptr<OutputFile> output = files.open_write(options.trace_file, reason);
  if (!output) diagnostics.error(options.trace_file, 0, "cannot write: " + reason);
  return output;
}

}  // namespace

int run_simulator(const std::vector<std::string>& args, FileSystem& files, OutputStream& out,
                  OutputStream& err) {
  const SimCommandLine command_line = parse_sim_command_line(args);
  const SimOptions& options = command_line.options;
  link::Diagnostics diagnostics(err, {}, "kora-sim");
  if (options.help) {
    out.write(help_text());
    return 0;
  }
  if (options.version) {
    out.write(version_line("kora-sim"));
    return 0;
  }
  if (!command_line.error.empty()) {
    diagnostics.error(command_line.error);
    err.write(usage_line());
    return kStatusUsage;
  }

  BoardDescription board_description;
  if (!options.board.empty()) {
    std::optional<BoardDescription> read = read_board_file(files, options.board, diagnostics);
    if (!read) return 1;
    board_description = std::move(*read);
  }
  if (!options.test.empty()) {
    const FirmwareTestOptions test_options{options.base, options.max_cycles, options.registers,
                                           options.undefined_as_nop, !options.quiet};
    return run_firmware_tests(options.test, test_options, files, out, diagnostics);
  }

  const std::optional<link::Image> image = load_images(
      options.images, options.base, loadable_memory(board_description), files, diagnostics);
  if (!image) return 1;

  std::optional<SymbolNames> names;
  if (!options.symbols.empty()) {
    names = read_symbol_file(files, options.symbols, diagnostics);
    if (!names) return 1;
  }
  std::unique_ptr<OutputFile> trace_file;
  if (!options.trace_file.empty()) {
    trace_file = open_trace(options, files, diagnostics);
    if (!trace_file) return 1;
  }

  Board board(board_description);
  const auto core =
      std::make_unique<Core>(board, CoreOptions{options.registers, options.undefined_as_nop});
  copy_image(*image, *core);
  core->reset();
  board.connect(*core);
  if (options.start) core->set_pc(*options.start);
  for (const RegisterSetting& setting : options.settings) apply(setting, *core);

  const auto limits = std::make_unique<RunLimits>();
  limits->max_steps = options.steps;
  limits->max_states = options.max_cycles;
  for (const std::uint16_t address : options.until) limits->stop_at(address);
  RunResult result;
  if (options.trace || options.pf_log || !options.watched.empty()) {
    RunLog log({options.trace, options.pf_log, options.watched, names ? &*names : nullptr},
               trace_file ? *trace_file : out);
    core->observe(&log);
    result = run_on(board, *core, *limits, log);
    core->observe(nullptr);
    if (trace_file && !trace_file->commit()) {
      diagnostics.error(options.trace_file, 0, "cannot write: " + trace_file->reason());
      return 1;
    }
  } else {
    Unwatched nobody;
    result = run_on(board, *core, *limits, nobody);
  }

  if (!options.quiet) out.write(summary(result, *core));
  out.write(board.report());
  if (result.reason == StopReason::Undefined) {
    diagnostics.error("undefined opcode >" + hex_byte(core->byte(core->pc())) + " at >" +
                      hex_word(core->pc()));
    return kStatusUndefined;
  }
  return result.reason == StopReason::IdleForever ? kStatusIdleForever : 0;
}

}  // namespace kora::sim
