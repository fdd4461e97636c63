#include "sim/options.h"

#include <cctype>
#include <utility>

#include "isa/operand_syntax.h"
#include "link/options.h"
#include "sim/images.h"
#include "tool/arguments.h"

namespace kora::sim {
namespace {

using link::quoted;

std::optional<std::uint64_t> parse_count(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// "R5=3F", "A=00", "SP=7F".
std::optional<RegisterSetting> parse_setting(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  RegisterSetting setting;
  setting.name = text.substr(0, equals);
  for (char& c : setting.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::optional<unsigned> value = parse_hex(text.substr(equals + 1), 0xFF);
  if (!value) return std::nullopt;
  setting.value = static_cast<std::uint8_t>(*value);
  if (setting.name == "SP" || setting.name == "ST") return setting;
  const std::optional<std::uint8_t> number = file_register(setting.name);
  if (!number) return std::nullopt;
  setting.number = *number;
  return setting;
}

// "2000-20FF" or one address, "2000".
std::optional<AddressRange> parse_range(const std::string& text) {
  const std::size_t dash = text.find('-');
  const std::optional<unsigned> first = parse_hex(text.substr(0, dash), 0xFFFF);
  const std::optional<unsigned> last =
      dash == std::string::npos ? first : parse_hex(text.substr(dash + 1), 0xFFFF);
  if (!first || !last || *last < *first) return std::nullopt;
  return AddressRange{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last)};
}

}  // namespace

SimCommandLine parse_sim_command_line(const std::vector<std::string>& args) {
  SimCommandLine result;
  SimOptions& options = result.options;
  auto fail = [&result](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };
  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  while (const std::optional<Argument> argument = scanner.next()) {
    if (!argument->option) {
      options.images.emplace_back(argument->text);
      continue;
    }
    const std::string name(argument->name);
    bool* flag = name == "-h" || argument->asks_help() ? &options.help
                 : argument->asks_version()            ? &options.version
                 : name == "-q" || name == "--quiet"   ? &options.quiet
                 : name == "--undefined-as-nop"        ? &options.undefined_as_nop
                 : name == "--trace"                   ? &options.trace
                 : name == "--pf-log"                  ? &options.pf_log
                                                       : nullptr;
    if (flag != nullptr) {
      if (argument->value) fail("option " + quoted(name) + " takes no value");
      *flag = true;
      continue;
    }
    const bool valued = name == "--base" || name == "--start" || name == "--steps" ||
                        name == "--until" || name == "--max-cycles" || name == "--set" ||
                        name == "--registers" || name == "--trace-file" || name == "--watch" ||
                        name == "--symbols" || name == "--test" || name == "--board";
    if (!valued) {
      fail("unknown option " + quoted(argument->text));
      continue;
    }
    const std::optional<std::string_view> given = scanner.value_of(*argument);
    if (!given) {
      fail("option " + quoted(name) + " needs a value");
      continue;
    }
    const std::string value(*given);
    const std::string invalid = "invalid value " + quoted(value) + " for " + name;
    if (name == "--base") {
      const std::optional<unsigned> base = link::parse_number(value, 0xFFFF);
      if (!base) fail(invalid + "; give 0 to FFFF as >F000, 0xF000 or decimal");
      options.base = static_cast<std::uint16_t>(base.value_or(0));
    } else if (name == "--start" || name == "--until") {
      const std::optional<unsigned> address = parse_hex(value, 0xFFFF);
      if (!address) {
        fail(invalid + "; give an address in hex, as F000");
      } else if (name == "--start") {
        options.start = static_cast<std::uint16_t>(*address);
      } else {
        options.until.push_back(static_cast<std::uint16_t>(*address));
      }
    } else if (name == "--steps" || name == "--max-cycles") {
      const std::optional<std::uint64_t> count = parse_count(value);
      if (!count) fail(invalid + "; give a decimal count");
      (name == "--steps" ? options.steps : options.max_cycles) = count.value_or(0);
    } else if (name == "--set") {
      const std::optional<RegisterSetting> setting = parse_setting(value);
      if (!setting) fail(invalid + "; give REGISTER=HEX, as R5=3F, A=00, SP=7F or ST=80");
      if (setting) options.settings.push_back(*setting);
    } else if (name == "--trace-file") {
      if (value.empty()) fail("option '--trace-file' needs a file name");
      options.trace = true;
      options.trace_file = value;
    } else if (name == "--symbols") {
      options.symbols = value;
    } else if (name == "--test") {
      options.test = value;
    } else if (name == "--board") {
      options.board = value;
    } else if (name == "--watch") {
      const std::optional<AddressRange> range = parse_range(value);
      if (!range) fail(invalid + "; give LO-HI in hex, as 2000-20FF");
      if (range) options.watched.push_back(*range);
    } else if (value == "128" || value == "256") {
      options.registers = value == "128" ? 128 : 256;
    } else {
      fail(invalid + "; a part has 128 or 256 registers");
    }
  }
  if (options.help || options.version) {
    result.error.clear();
    return result;
  }
  if (!options.test.empty() && !options.images.empty()) {
    fail("--test takes its images from the test file");
  }
  if (!options.test.empty() && !options.board.empty()) {
    fail("--test takes its board from the test file");
  }
  if (!options.test.empty()) {
    // Each case says where its runs start and stop and what they set and check.
    const std::pair<bool, const char*> single_run[] = {
        {options.start.has_value(), "--start"},
        {options.steps != std::numeric_limits<std::uint64_t>::max(), "--steps"},
        {!options.until.empty(), "--until"},
        {!options.settings.empty(), "--set"},
        {options.trace, options.trace_file.empty() ? "--trace" : "--trace-file"},
        {options.pf_log, "--pf-log"},
        {!options.watched.empty(), "--watch"},
        {!options.symbols.empty(), "--symbols"},
    };
    for (const auto& [given, name] : single_run) {
      if (given) fail(std::string(name) + " does not go with --test");
    }
  }
  if (result.error.empty() && options.images.empty() && options.test.empty()) {
    fail("no image to run");
  }
  if (result.error.empty() && options.registers == 128) {
    for (const RegisterSetting& setting : options.settings) {
      if (setting.name[0] == REGISTER_PREFIX && setting.number >= 128) {
        fail("--set " + setting.name + ": a part with 128 registers has R0 to R127");
      }
    }
  }
  return result;
}

std::string help_text() {
  return "Usage: kora-sim [options] IMAGE...\n"
         "       kora-sim [options] --test FILE.test\n"
         "Runs VORTAN8 firmware on a simulated core, exact to the machine state.\n"
         "\n"
         "IMAGE is an Intel HEX or S-record file, a raw binary at an address (rom.bin@F000)\n"
         "or an object file; object files are linked as kora-link links them.\n"
         "\n"
         "Options:\n"
         "  --base ADDR         address of the first object module's relocatable section\n"
         "  --start ADDR        start here instead of at the reset vector\n"
         "  --steps N           stop after N instructions\n"
         "  --until ADDR        stop when PC reaches ADDR (repeatable)\n"
         "  --max-cycles N      stop after N machine states (default 100000000)\n"
         "  --set REG=HEX       preset A, B, Rn, SP or ST (repeatable), as R5=3F\n"
         "  --registers N       the part's register file: 256 (default) or 128\n"
         "  --undefined-as-nop  run an undefined opcode as a 1-byte, 5-state no-op\n"
         "  --trace             one line per instruction on standard output\n"
         "  --trace-file FILE   the same into FILE\n"
         "  --pf-log            one line per write to the peripheral file\n"
         "  --watch LO-HI       one line per write to memory from LO to HI (repeatable)\n"
         "  --symbols FILE      name addresses in the trace from a kora-link symbol file\n"
         "  --board FILE        run on the board the TOML file describes, not the plain one\n"
         "  --test FILE         run the firmware test cases of FILE (--max-cycles for each\n"
         "                      call or run of a case)\n"
         "  -q, --quiet         no summary line\n"
         "  -h, --help          show this help\n"
         "  --version           show the version\n"
         "\n"
         "ADDR and HEX are hexadecimal (F000, >F000 or 0xF000); --base is read as kora-link\n"
         "reads it. Exit status: 0 at a requested stop or the state limit, 1 on bad input\n"
         "or a failed test case, 2 on a usage error, 3 at an undefined opcode, 4 when the\n"
         "core idles for ever.\n";
}

std::string usage_line() {
  return "Usage: kora-sim [options] IMAGE... (kora-sim --help for more)\n";
}

}  // namespace kora::sim
