#include "sim/images.h"

#include "link/input.h"
#include "link/options.h"
#include "link/placement.h"
#include "link/symbol_table.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

// An image file's bytes at their addresses, with the line that gave each (0 for a binary).
struct Record {
  std::uint16_t address = 0;
  std::vector<std::uint8_t> bytes;
  std::size_t line = 0;
};

// The bytes a record line spells in pairs of hex digits after its first `skip` characters;
// nullopt when a character is not a digit or one is left over.
std::optional<std::vector<std::uint8_t>> record_bytes(std::string_view line, std::size_t skip) {
  if (line.size() < skip || (line.size() - skip) % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = skip; i < line.size(); i += 2) {
    const std::optional<std::uint8_t> byte = parse_digits<std::uint8_t>(line.substr(i, 2), 16);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  return bytes;
}

unsigned sum_of(const std::vector<std::uint8_t>& bytes) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  return sum;
}

// The lines of a text, each without its line end, numbered from 1; blank lines skipped.
template <class Action>
bool for_each_line(const std::string& text, Action action) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (!action(line, number)) return false;
  }
  return true;
}

// Data records (00) up to the end record (01); 16-bit addresses only.
bool read_intel_hex(const std::string& path, const std::string& text, std::vector<Record>& records,
                    link::Diagnostics& diagnostics) {
  bool ended = false;
  const bool read = for_each_line(text, [&](std::string_view line, std::size_t number) {
    if (ended) return true;
    const std::optional<std::vector<std::uint8_t>> bytes = record_bytes(line, 1);
    if (line[0] != ':' || !bytes || bytes->size() < 5 || bytes->size() != (*bytes)[0] + 5u) {
      diagnostics.error(path, number, "malformed Intel HEX record");
      return false;
    }
    if ((sum_of(*bytes) & 0xFF) != 0) {
      diagnostics.error(path, number, "checksum mismatch");
      return false;
    }
    const std::uint8_t type = (*bytes)[3];
    if (type == 0x01) {
      ended = true;
    } else if (type == 0x00) {
      records.push_back({static_cast<std::uint16_t>((*bytes)[1] << 8 | (*bytes)[2]),
                         {bytes->begin() + 4, bytes->end() - 1},
                         number});
    } else {
      diagnostics.error(path, number, "record type " + hex_byte(type) + " is not supported");
      return false;
    }
    return true;
  });
  if (read && !ended) diagnostics.error(path, 0, "no end record");
  return read && ended;
}

// S1 data records; S0, S5 and S9 are taken as they come.
bool read_s_records(const std::string& path, const std::string& text, std::vector<Record>& records,
                    link::Diagnostics& diagnostics) {
  return for_each_line(text, [&](std::string_view line, std::size_t number) {
    const std::optional<std::vector<std::uint8_t>> bytes = record_bytes(line, 2);
    if (line.size() < 2 || line[0] != 'S' || !bytes || bytes->size() < 3 ||
        bytes->size() != (*bytes)[0] + 1u) {
      diagnostics.error(path, number, "malformed S-record");
      return false;
    }
    if ((sum_of(*bytes) & 0xFF) != 0xFF) {
      diagnostics.error(path, number, "checksum mismatch");
      return false;
    }
    const char type = line[1];
    if (type == '1') {
      records.push_back({static_cast<std::uint16_t>((*bytes)[1] << 8 | (*bytes)[2]),
                         {bytes->begin() + 3, bytes->end() - 1},
                         number});
    } else if (type != '0' && type != '5' && type != '9') {
      diagnostics.error(path, number, std::string("S") + type + " records are not supported");
      return false;
    }
    return true;
  });
}

bool is_intel_hex(const std::string& text) { return !text.empty() && text[0] == ':'; }
bool is_s_records(const std::string& text) {
  return text.size() >= 2 && text[0] == 'S' && text[1] >= '0' && text[1] <= '9';
}

// Puts the records of one file into the image, checking each byte's place.
bool place_records(const std::string& path, std::size_t owner, const std::vector<Record>& records,
                   const std::vector<std::string>& owners, const std::bitset<0x10000>& memory,
                   link::Image& image, link::Diagnostics& diagnostics) {
  for (const Record& record : records) {
    for (std::size_t i = 0; i < record.bytes.size(); ++i) {
      const std::size_t at = record.address + i;
      const auto address = static_cast<std::uint16_t>(at);
      if (at > 0xFFFF) {
        diagnostics.error(path, record.line, "the image runs past >FFFF");
        return false;
      }
      if (!memory.test(address)) {
        diagnostics.error(path, record.line,
                          "address >" + hex_word(address) + " lies outside the board's memory");
        return false;
      }
      if (image.written(address)) {
        const std::size_t other = image.owner(address);
        diagnostics.error(path, record.line,
                          "byte >" + hex_word(address) + " is already loaded" +
                              (other == owner ? "" : " from " + owners[other]));
        return false;
      }
      image.put(address, record.bytes[i], owner, record.line);
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> read_input_file(FileSystem& files, const std::string& path,
                                           link::Diagnostics& diagnostics) {
  std::string text;
  std::string reason;
  if (!read_whole_file(files, path, kLargestInputFile, text, reason)) {
    diagnostics.error(path, 0, "cannot open: " + reason);
    return std::nullopt;
  }
  return text;
}

void copy_image(const link::Image& image, Core& core) {
  for (std::size_t a = 0; a < link::Image::kSize; ++a) {
    const auto address = static_cast<std::uint16_t>(a);
    if (image.written(address)) core.set_byte(address, image.byte(address));
  }
}

std::string beside(const std::string& file, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

std::optional<unsigned> parse_hex(const std::string& text, unsigned max) {
  if (text.empty()) return std::nullopt;
  if (text[0] == '>' || text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    return link::parse_number(text, max);
  }
  return link::parse_number(">" + text, max);
}

ImageName image_name(const std::string& name) {
  const std::size_t at = name.rfind('@');
  if (at != std::string::npos && at > 0) {
    if (const std::optional<unsigned> address = parse_hex(name.substr(at + 1), 0xFFFF)) {
      return {name.substr(0, at), static_cast<std::uint16_t>(*address)};
    }
  }
  return {name, std::nullopt};
}

std::optional<link::Image> load_images(const std::vector<std::string>& names,
                                       std::uint16_t object_base,
                                       const std::bitset<0x10000>& memory, FileSystem& files,
                                       link::Diagnostics& diagnostics) {
  link::Image image;
  std::vector<std::string> owners;  // by owner index: the file
  std::vector<std::string> objects;
  for (const std::string& name : names) {
    const auto [path, binary_address] = image_name(name);
    const std::optional<std::string> file = read_input_file(files, path, diagnostics);
    if (!file) return std::nullopt;
    const std::string& text = *file;
    std::vector<Record> records;
    if (binary_address) {
      records.push_back({*binary_address, {text.begin(), text.end()}, 0});
    } else if (is_intel_hex(text)) {
      if (!read_intel_hex(path, text, records, diagnostics)) return std::nullopt;
    } else if (is_s_records(text)) {
      if (!read_s_records(path, text, records, diagnostics)) return std::nullopt;
    } else {
      objects.push_back(path);
      continue;
    }
    owners.push_back(path);
    if (!place_records(path, owners.size() - 1, records, owners, memory, image, diagnostics)) {
      return std::nullopt;
    }
  }
  if (objects.empty()) return image;

  // The object files form one link, as the linker would make it.
  std::vector<link::InputModule> modules = link::read_modules(objects, files, diagnostics);
  if (diagnostics.error_count() != 0) return std::nullopt;
  link::place_modules(modules, link::layout_of({}, object_base), {}, diagnostics);
  const link::SymbolTable symbols = link::SymbolTable::build(modules, diagnostics);
  const std::vector<std::vector<std::uint16_t>> references =
      link::resolve_references(modules, symbols, diagnostics);
  if (diagnostics.error_count() != 0) return std::nullopt;
  const link::Image linked = link::load_image(modules, references, false, diagnostics);
  if (diagnostics.error_count() != 0) return std::nullopt;
  std::vector<Record> records;
  for (const link::Image::Range& range : linked.ranges()) {
    Record record{range.first, {}, linked.line(range.first)};
    for (std::size_t a = range.first; a <= range.last; ++a) {
      record.bytes.push_back(linked.byte(static_cast<std::uint16_t>(a)));
    }
    const std::string& path = modules[range.owner].path;
    owners.push_back(path);
    if (!place_records(path, owners.size() - 1, {record}, owners, memory, image, diagnostics)) {
      return std::nullopt;
    }
  }
  return image;
}

}  // namespace kora::sim
