#include "sim/simulator.h"

#include <memory>

#include "link/diagnostics.h"
#include "link/hex_text.h"
#include "sim/core.h"
#include "sim/images.h"
#include "sim/options.h"
#include "sim/peripheral_file.h"
#include "sim/run_loop.h"

namespace kora::sim {
namespace {

using link::hex2;
using link::hex4;

// The plain board's memory; below it lie the register and peripheral files.
constexpr std::uint16_t kMemoryFirst = 0x0200;
constexpr std::uint16_t kMemoryLast = 0xFFFF;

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
    case StopReason::Undefined: return "undefined opcode >" + hex2(core.byte(core.pc()));
    case StopReason::IdleForever: return "idle with nothing to wake the core";
  }
  return "";
}

std::string counted(std::uint64_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// "undefined opcode >02 at >F005: 12 instructions, 98 states, A=00 B=3A SP=01 ST=00".
std::string summary(const RunResult& result, const Core& core) {
  return stop_text(result, core) + " at >" + hex4(core.pc()) + ": " +
         counted(result.instructions, "instruction") + ", " + counted(core.states(), "state") +
         ", A=" + hex2(core.reg(0)) + " B=" + hex2(core.reg(1)) + " SP=" + hex2(core.sp()) +
         " ST=" + hex2(core.st()) + "\n";
}

}  // namespace

int run_simulator(const std::vector<std::string>& args, link::FileAccess& files, std::ostream& out,
                  std::ostream& err) {
  const SimCommandLine command_line = parse_sim_command_line(args);
  const SimOptions& options = command_line.options;
  link::Diagnostics diagnostics(err, "kora-sim");
  if (options.help) {
    out << help_text();
    return 0;
  }
  if (options.version) {
    out << version_text();
    return 0;
  }
  if (!command_line.error.empty()) {
    diagnostics.error(command_line.error);
    err << usage_line();
    return kStatusUsage;
  }

  const std::optional<link::Image> image =
      load_images(options.images, options.base, kMemoryFirst, kMemoryLast, files, diagnostics);
  if (!image) return 1;

  LatchFile latches;
  const auto core =
      std::make_unique<Core>(latches, CoreOptions{options.registers, options.undefined_as_nop});
  for (std::size_t a = kMemoryFirst; a <= kMemoryLast; ++a) {
    const auto address = static_cast<std::uint16_t>(a);
    if (image->written(address)) core->set_byte(address, image->byte(address));
  }
  core->reset();
  if (options.start) core->set_pc(*options.start);
  for (const RegisterSetting& setting : options.settings) apply(setting, *core);

  const auto limits = std::make_unique<RunLimits>();
  limits->max_steps = options.steps;
  limits->max_states = options.max_cycles;
  for (const std::uint16_t address : options.until) limits->stop_addresses.set(address);
  Unwatched nobody;
  const RunResult result = run(*core, *limits, nobody);

  if (!options.quiet) out << summary(result, *core);
  if (result.reason == StopReason::Undefined) {
    diagnostics.error("undefined opcode >" + hex2(core->byte(core->pc())) + " at >" +
                      hex4(core->pc()));
    return kStatusUndefined;
  }
  return result.reason == StopReason::IdleForever ? kStatusIdleForever : 0;
}

}  // namespace kora::sim
