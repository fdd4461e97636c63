#include "sim/board_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "sim/images.h"
#include "text/hex.h"

// The library reports a parse error by an exception.
#include <toml++/toml.h>

namespace kora::sim {
namespace {

constexpr std::uint16_t kMemoryFirst = 0x0200;

// One table of the file, its keys checked as they are taken.
class Table {
 public:
  Table(const toml::table& table, std::string name) : table_(table), name_(std::move(name)) {}

  std::size_t line() const { return table_.source().begin.line; }
  const std::string& name() const { return name_; }
  // The line of a key's value, or of the table without it.
  std::size_t line_of(std::string_view key) const {
    const toml::node* node = table_.get(key);
    return node != nullptr ? node->source().begin.line : line();
  }
  const toml::node* get(std::string_view key) {
    taken_.emplace_back(key);
    return table_.get(key);
  }
  // The first key that was not taken, or "".
  std::string unknown_key(std::size_t& line) const {
    for (const auto& [key, node] : table_) {
      if (std::find(taken_.begin(), taken_.end(), key.str()) == taken_.end()) {
        line = key.source().begin.line;
        return std::string(key.str());
      }
    }
    return "";
  }

 private:
  const toml::table& table_;
  std::string name_;
  std::vector<std::string> taken_;
};

class BoardReader {
 public:
  BoardReader(FileSystem& files, const std::string& path, link::Diagnostics& diagnostics)
      : files_(files), path_(path), diagnostics_(diagnostics) {}

  std::optional<BoardDescription> read(const std::string& text) {
    toml::table root;
    try {
      root = toml::parse(text, path_);
    } catch (const toml::parse_error& error) {
      diagnostics_.error(path_, error.source().begin.line, std::string(error.description()));
      return std::nullopt;
    }
    // In the order of the file, so that a clash names the later of two devices.
    std::vector<std::pair<std::size_t, const toml::key*>> keys;
    for (const auto& [key, node] : root) keys.emplace_back(key.source().begin.line, &key);
    std::sort(keys.begin(), keys.end());
    for (const auto& [line, key] : keys) {
      const std::string name(key->str());
      const toml::node& node = *root.get(name);
      const bool read = name == "serial" ? one_table(name, node, line)
                        : name == "memory" || name == "switches" || name == "latch" ||
                                name == "write_only" || name == "pin"
                            ? tables(name, node, line)
                            : error(line, "unknown device '" + name + "'");
      if (!read) return std::nullopt;
    }
    if (!check_memory()) return std::nullopt;
    return std::move(board_);
  }

 private:
  bool error(std::size_t line, const std::string& message) {
    diagnostics_.error(path_, line, message);
    return false;
  }

  bool one_table(const std::string& name, const toml::node& node, std::size_t line) {
    const toml::table* table = node.as_table();
    if (table == nullptr) return error(line, "'" + name + "' is a table: [" + name + "]");
    Table fields(*table, "[" + name + "]");
    return serial(fields) && known_keys(fields);
  }

  bool tables(const std::string& name, const toml::node& node, std::size_t line) {
    const toml::array* array = node.as_array();
    if (array == nullptr || !array->is_array_of_tables()) {
      return error(line, "'" + name + "' is a list of tables: [[" + name + "]]");
    }
    for (const toml::node& element : *array) {
      Table fields(*element.as_table(), "[[" + name + "]]");
      const bool read = name == "memory"       ? memory(fields)
                        : name == "switches"   ? port(fields, board_.switches)
                        : name == "latch"      ? port(fields, board_.latches)
                        : name == "write_only" ? write_only(fields)
                                               : pin(fields);
      if (!read || !known_keys(fields)) return false;
    }
    return true;
  }

  bool known_keys(const Table& fields) {
    std::size_t line = 0;
    const std::string key = fields.unknown_key(line);
    return key.empty() || error(line, "unknown key '" + key + "' in " + fields.name());
  }

  // An integer from min to max; required unless a default is given.
  std::optional<std::uint64_t> number(Table& fields, std::string_view key, std::uint64_t min,
                                      std::uint64_t max,
                                      std::optional<std::uint64_t> default_value = std::nullopt) {
    const toml::node* node = fields.get(key);
    const std::string where = std::string(key) + " in " + fields.name();
    if (node == nullptr) {
      if (!default_value) error(fields.line(), fields.name() + " needs " + std::string(key));
      return default_value;
    }
    const std::optional<std::int64_t> value = node->value_exact<std::int64_t>();
    if (!value || *value < 0 || static_cast<std::uint64_t>(*value) < min ||
        static_cast<std::uint64_t>(*value) > max) {
      // Addresses as the file writes them.
      const auto shown = [max](std::uint64_t bound) {
        return max == 0xFFFF ? "0x" + hex_word(static_cast<unsigned>(bound))
                             : std::to_string(bound);
      };
      error(node->source().begin.line,
            where + " must be an integer from " + shown(min) + " to " + shown(max));
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(*value);
  }

  std::optional<std::string> text(Table& fields, std::string_view key, bool required) {
    const toml::node* node = fields.get(key);
    if (node == nullptr) {
      if (required) error(fields.line(), fields.name() + " needs " + std::string(key));
      return required ? std::nullopt : std::optional<std::string>("");
    }
    std::optional<std::string> value = node->value_exact<std::string>();
    if (!value) {
      error(node->source().begin.line, std::string(key) + " in " + fields.name() + " is a string");
    }
    return value;
  }

  std::optional<AddressRange> range(Table& fields) {
    const std::optional<std::uint64_t> first = number(fields, "first", kMemoryFirst, 0xFFFF);
    if (!first) return std::nullopt;
    const std::optional<std::uint64_t> last = number(fields, "last", *first, 0xFFFF);
    if (!last) return std::nullopt;
    return AddressRange{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last)};
  }

  bool memory(Table& fields) {
    const std::optional<std::string> kind = text(fields, "kind", true);
    if (!kind) return false;
    MemoryRegion region;
    if (*kind == "rom" || *kind == "ram" || *kind == "none") {
      region.kind = *kind == "rom"   ? MemoryRegion::Rom
                    : *kind == "ram" ? MemoryRegion::Ram
                                     : MemoryRegion::None;
    } else {
      return error(fields.line_of("kind"),
                   "unknown memory kind '" + *kind + "'; give rom, ram or none");
    }
    const std::optional<AddressRange> addresses = range(fields);
    if (!addresses) return false;
    region.range = *addresses;
    board_.regions.push_back(region);
    ranges_.push_back(region.range);
    lines_.push_back(fields.line());
    return true;
  }

  bool port(Table& fields, std::vector<FixedPort>& ports) {
    const std::optional<std::uint64_t> number_read = number(fields, "port", 0, 255);
    if (!number_read) return false;
    const std::optional<std::uint64_t> value = number(fields, "value", 0, 255, 0);
    if (!value) return false;
    const auto register_number = static_cast<std::uint8_t>(*number_read);
    ports.push_back({register_number, static_cast<std::uint8_t>(*value)});
    return claim_port(register_number, fields.name(), fields.line_of("port"));
  }

  bool serial(Table& fields) {
    SerialDescription serial;
    const std::optional<std::string> input = text(fields, "input", false);
    const std::optional<std::string> input_file = text(fields, "input_file", false);
    if (!input || !input_file) return false;
    if (!input->empty() && !input_file->empty()) {
      return error(fields.line_of("input_file"), "[serial] takes input or input_file, not both");
    }
    serial.input = *input;
    if (!input_file->empty()) {
      std::string reason;
      const std::string name = beside(path_, *input_file);
      if (!read_whole_file(files_, name, kLargestInputFile, serial.input, reason)) {
        return error(fields.line_of("input_file"), "cannot open " + name + ": " + reason);
      }
    }
    const std::optional<std::uint64_t> pace =
        number(fields, "states_per_character", 1, 1'000'000'000, serial.states_per_character);
    if (!pace) return false;
    serial.states_per_character = *pace;
    if (const toml::node* flow = fields.get("xon_xoff")) {
      const std::optional<bool> value = flow->value_exact<bool>();
      if (!value) return error(flow->source().begin.line, "xon_xoff in [serial] is true or false");
      serial.xon_xoff = *value;
    }
    if (const toml::node* after = fields.get("after")) {
      const toml::array* texts = after->as_array();
      const std::size_t line = after->source().begin.line;
      if (texts == nullptr || !texts->is_homogeneous(toml::node_type::string) ||
          texts->size() % 2 != 0) {
        return error(line, "after in [serial] is a list of strings: prompt, text, prompt, text...");
      }
      for (std::size_t i = 0; i < texts->size(); i += 2) {
        serial.after.emplace_back(**texts->get_as<std::string>(i),
                                  **texts->get_as<std::string>(i + 1));
        if (serial.after.back().first.empty()) return error(line, "a prompt is not empty");
      }
    }
    board_.serial = std::move(serial);
    for (const std::uint8_t number : kSerialRegisters) {
      if (!claim_port(number, "[serial]", fields.line())) return false;
    }
    return true;
  }

  bool write_only(Table& fields) {
    WriteOnlyDescription device;
    const std::optional<std::string> name = text(fields, "name", true);
    if (!name) return false;
    device.name = *name;
    // A test file names the device as one word.
    if (device.name.empty() || device.name.find_first_of(" \t\r\n#\"") != std::string::npos) {
      return error(fields.line_of("name"), "a device's name is one word");
    }
    for (const WriteOnlyDescription& other : board_.write_only) {
      if (other.name == device.name) {
        return error(fields.line_of("name"), "a second device named '" + device.name + "'");
      }
    }
    const std::optional<AddressRange> addresses = range(fields);
    if (!addresses) return false;
    if (addresses->last - addresses->first > 0xFF) {
      return error(fields.line_of("last"),
                   "a write-only device takes codes >00 to >FF: 256 "
                   "addresses at most");
    }
    device.range = *addresses;
    const std::optional<std::uint64_t> busy = number(fields, "busy_states", 0, 1'000'000'000, 0);
    const std::optional<std::uint64_t> pin =
        busy ? number(fields, "ready_pin", 0, 3, 0) : std::nullopt;
    if (!pin) return false;
    if (*pin == 2) return error(fields.line_of("ready_pin"), "ready_pin is 1 or 3 (INT1, INT3)");
    device.busy_states = *busy;
    device.ready_pin = static_cast<int>(*pin);
    if (device.ready_pin != 0 && !claim_pin(device.ready_pin, fields.line_of("ready_pin"))) {
      return false;
    }
    board_.write_only.push_back(device);
    ranges_.push_back(device.range);
    lines_.push_back(fields.line());
    return true;
  }

  bool pin(Table& fields) {
    const std::optional<std::uint64_t> interrupt = number(fields, "interrupt", 1, 3);
    if (!interrupt) return false;
    if (*interrupt == 2)
      return error(fields.line_of("interrupt"), "interrupt is 1 or 3 (INT1, INT3)");
    const toml::node* active = fields.get("active");
    const std::optional<bool> value = active ? active->value_exact<bool>() : std::nullopt;
    if (!value)
      return error(active ? active->source().begin.line : fields.line(),
                   "[[pin]] needs active = true or false");
    board_.pins.push_back({static_cast<int>(*interrupt), *value});
    return claim_pin(static_cast<int>(*interrupt), fields.line_of("interrupt"));
  }

  bool claim_port(std::uint8_t number, const std::string& owner, std::size_t line) {
    if (number == 0 || number == 16) {
      return error(line, "P" + std::to_string(number) + " is the core's interrupt control");
    }
    std::string& claimed = port_owners_[number];
    if (!claimed.empty()) {
      return error(line, "P" + std::to_string(number) + " is already taken by " + claimed);
    }
    claimed = owner;
    return true;
  }

  bool claim_pin(int interrupt, std::size_t line) {
    bool& claimed = interrupt == 1 ? int1_claimed_ : int3_claimed_;
    if (claimed) return error(line, "INT" + std::to_string(interrupt) + " is already driven");
    claimed = true;
    return true;
  }

  // The regions and the write-only devices' ranges, none over another.
  bool check_memory() {
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (ranges_[i].overlaps(ranges_[j])) {
          return error(lines_[i], "the range >" + hex_word(ranges_[i].first) + "->" +
                                      hex_word(ranges_[i].last) + " overlaps the one on line " +
                                      std::to_string(lines_[j]));
        }
      }
    }
    return true;
  }

  FileSystem& files_;
  const std::string& path_;
  link::Diagnostics& diagnostics_;
  BoardDescription board_;
  std::vector<AddressRange> ranges_;  // of the regions and the write-only devices
  std::vector<std::size_t> lines_;    // of each range
  std::array<std::string, 256> port_owners_;
  bool int1_claimed_ = false;
  bool int3_claimed_ = false;
};

}  // namespace

std::optional<BoardDescription> read_board_file(FileSystem& files, const std::string& path,
                                                link::Diagnostics& diagnostics) {
  const std::optional<std::string> text = read_input_file(files, path, diagnostics);
  if (!text) return std::nullopt;
  return BoardReader(files, path, diagnostics).read(*text);
}

}  // namespace kora::sim
