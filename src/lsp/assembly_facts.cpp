#include "lsp/assembly_facts.h"

#include <algorithm>
#include <array>

#include "driver/assembler.h"
#include "lsp/overlay_file_system.h"
#include "lsp/source_fields.h"
#include "platform/memory_platform.h"

namespace kora::lsp {
namespace {

// The listing's columns with line numbers: the line reference, the address, then up to
// four bytes or a value, then the source line.
constexpr std::size_t kReferenceWidth = 5;
constexpr std::size_t kAddressColumn = 6;
constexpr std::size_t kBytesColumn = 11;
constexpr std::size_t kBytesWidth = 8;
// The cross-reference map's columns.
constexpr std::size_t kMapValueColumn = 11;
constexpr std::size_t kMapDefinitionColumn = 18;
constexpr std::size_t kMapReferencesColumn = 26;
constexpr std::size_t kMapReferenceWidth = 6;
constexpr std::string_view kMapTitle = "Label      Value   Defn    References";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }
bool all_of(std::string_view text, bool (*test)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), test);
}
bool is_space(char c) { return c == ' '; }

std::uint16_t hex_value(std::string_view digits) {
  std::uint16_t value = 0;
  for (const char c : digits) {
    value = static_cast<std::uint16_t>(value << 4 | (is_digit(c) ? c - '0' : c - 'A' + 10));
  }
  return value;
}

// The option groups of the client with the letters taken out that would keep the listing
// or the full map from being made, or that ask for help instead of an assembly; what is no
// option (a file name) is left out.
std::vector<std::string> assembly_arguments(const AssemblyRequest& request) {
  std::vector<std::string> args;
  for (const std::string& option : request.options) {
    if (!option.starts_with("-")) continue;
    if (option.starts_with("--")) {
      if (option != "--") args.push_back(option);
      continue;
    }
    std::string group;
    for (const char c : option) {
      if (c != 'l' && c != 'r' && c != 'h' && c != '?') group.push_back(c);
    }
    if (group.size() > 1) args.push_back(group);
  }
  args.insert(args.end(), {"-n", "-x", "--diagnostics=gnu"});
  for (const std::string& dir : request.include_dirs) args.push_back("--include-dir=" + dir);
  args.push_back("--");
  args.push_back(request.source);
  return args;
}

// Turns a line reference of the listing or the map into a place; false when the five
// characters are none.
bool parse_line_reference(std::string_view field, const std::vector<std::string>& copy_files,
                          const std::string& source, SourcePlace& place) {
  if (field.size() != kReferenceWidth || !all_of(field.substr(1), is_digit)) return false;
  const char mark = field[0];
  std::uint32_t line = 0;
  for (const char c : field.substr(1)) line = line * 10 + static_cast<std::uint32_t>(c - '0');
  if (mark == ' ') {
    place.file = source;
  } else if (is_digit(mark)) {
    place.file = source;
    line += static_cast<std::uint32_t>(mark - '0') * 10000;
  } else if (mark > '@' && static_cast<std::size_t>(mark - '@') <= copy_files.size()) {
    place.file = copy_files[static_cast<std::size_t>(mark - '@') - 1];
  } else {
    return false;
  }
  place.line = line;
  return true;
}

class ListingReader {
 public:
  ListingReader(AssemblyFacts& facts, const std::vector<std::string>& copy_numbers,
                const std::string& source)
      : facts_(facts), copy_numbers_(copy_numbers), source_(source) {}

  void read(std::string_view listing) {
    bool in_map = false;
    for (const std::string_view line : text_lines(listing)) {
      if (line.starts_with(kMapTitle)) {
        in_map = true;
      } else if (in_map) {
        map_line(line);
      } else {
        listing_line(line);
      }
    }
  }

 private:
  void listing_line(std::string_view line) {
    if (line.size() < kBytesColumn || line[kReferenceWidth] != ' ' ||
        line[kAddressColumn + 4] != ' ') {
      return;
    }
    const std::string_view reference = line.substr(0, kReferenceWidth);
    const std::string_view address = line.substr(kAddressColumn, 4);
    const std::string_view data = line.substr(kBytesColumn, kBytesWidth);
    ListedLine* listed = nullptr;
    if (all_of(reference, is_space)) {
      listed = last_;  // the bytes of a long line go on under it
      if (listed == nullptr || !all_of(address, is_hex)) return;
    } else {
      SourcePlace place;
      if (!parse_line_reference(reference, copy_numbers_, source_, place)) return;
      listed = &facts_.listing[place.file][place.line];
      last_ = listed;
      if (all_of(address, is_hex)) {
        listed->address = hex_value(address);
      } else if (data.size() >= 4 && all_of(data.substr(0, 4), is_hex)) {
        listed->value = hex_value(data.substr(0, 4));
        return;
      }
    }
    for (std::size_t i = 0; i + 1 < data.size() && is_hex(data[i]) && is_hex(data[i + 1]); i += 2) {
      listed->bytes.push_back(static_cast<std::uint8_t>(hex_value(data.substr(i, 2))));
    }
  }

  void map_line(std::string_view line) {
    if (line.size() < kMapDefinitionColumn || line.front() == '\f') return;
    const std::string_view name = line.substr(0, 6);
    if (all_of(name, is_space) && line.size() > kMapReferencesColumn && symbol_ != nullptr) {
      references(line);
      return;
    }
    if (name.front() == ' ' || !all_of(line.substr(6, 5), is_space)) return;
    const std::string_view value = line.substr(kMapValueColumn, 5);
    AssemblySymbol symbol;
    symbol.name = std::string(name.substr(0, name.find(' ')));
    if (value == "UNDEF") {
      symbol.attribute = SymbolAttribute::Undefined;
    } else if (value == "REF  ") {
      symbol.attribute = SymbolAttribute::External;
    } else if (all_of(value.substr(0, 4), is_hex) && (value[4] == ' ' || value[4] == '\'')) {
      symbol.value = hex_value(value.substr(0, 4));
      symbol.attribute = value[4] == ' ' ? SymbolAttribute::Absolute : SymbolAttribute::Relocatable;
    } else {
      return;
    }
    if (symbol.attribute != SymbolAttribute::Undefined) {
      SourcePlace place;
      if (parse_line_reference(line.substr(kMapDefinitionColumn, kReferenceWidth), copy_numbers_,
                               source_, place)) {
        symbol.definition = place;
      }
    }
    facts_.symbols.push_back(std::move(symbol));
    symbol_ = &facts_.symbols.back();
    references(line);
  }

  void references(std::string_view line) {
    for (std::size_t at = kMapReferencesColumn; at + kReferenceWidth <= line.size();
         at += kMapReferenceWidth) {
      SourcePlace place;
      if (parse_line_reference(line.substr(at, kReferenceWidth), copy_numbers_, source_, place)) {
        symbol_->references.push_back(place);
      }
    }
  }

  AssemblyFacts& facts_;
  const std::vector<std::string>& copy_numbers_;
  const std::string& source_;
  ListedLine* last_ = nullptr;
  AssemblySymbol* symbol_ = nullptr;
};

// The column of each place: the n-th reference on a line is the n-th use of the name there.
void place_columns(AssemblyFacts& facts) {
  std::map<std::string, std::vector<std::string_view>> lines_of_file;
  for (const auto& [name, text] : facts.texts) lines_of_file[name] = text_lines(text);
  for (AssemblySymbol& symbol : facts.symbols) {
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> used;
    const auto locate = [&](SourcePlace& place) {
      const auto file = lines_of_file.find(place.file);
      if (file == lines_of_file.end()) return;
      const std::vector<std::string_view>& lines = file->second;
      if (place.line == 0 || place.line > lines.size()) return;
      const std::vector<SourceToken> tokens = name_tokens(lines[place.line - 1], symbol.name);
      std::size_t& n = used[{place.file, place.line}];
      if (n < tokens.size()) place.column = tokens[n++].start + 1;
    };
    if (symbol.definition) locate(*symbol.definition);
    for (SourcePlace& reference : symbol.references) locate(reference);
  }
}

// An absolute name whose defining line is "NAME EQU register" stands for the register.
void mark_registers(AssemblyFacts& facts) {
  for (AssemblySymbol& symbol : facts.symbols) {
    if (symbol.attribute != SymbolAttribute::Absolute || !symbol.definition) continue;
    const std::string_view line = line_at(facts, *symbol.definition);
    const std::vector<SourceToken> tokens = tokenize_line(line);
    const auto operand = [&](std::size_t i) {
      return i < tokens.size() ? tokens[i].kind : TokenKind::Comment;
    };
    if (operand(0) == TokenKind::Label && operand(1) == TokenKind::Directive &&
        significant_name(line.substr(tokens[1].start, tokens[1].length)) == "EQU" &&
        operand(2) == TokenKind::Register &&
        (tokens.size() == 3 || tokens[3].kind == TokenKind::Comment)) {
      symbol.attribute = SymbolAttribute::Register;
    }
  }
}

std::string read_text(FileSystem& files, const std::string& path) {
  std::string text;
  std::string reason;
  read_blocks(
      files, path,
      [&](std::string_view block) {
        text.append(block);
        return true;
      },
      reason);
  return text;
}

}  // namespace

std::string_view line_at(const AssemblyFacts& facts, const SourcePlace& place) {
  const auto text = facts.texts.find(place.file);
  if (text == facts.texts.end() || place.line == 0) return {};
  std::string_view rest = text->second;
  for (std::uint32_t n = 1; n < place.line; ++n) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
  rest = rest.substr(0, rest.find('\n'));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

std::vector<AssemblyDiagnostic> parse_gnu_diagnostics(std::string_view stream) {
  static constexpr std::array<std::pair<std::string_view, Severity>, 4> kSeverities{{
      {": fatal error: ", Severity::Fatal},
      {": error: ", Severity::Error},
      {": warning: ", Severity::Warning},
      {": note: ", Severity::Warning},
  }};
  std::vector<AssemblyDiagnostic> diagnostics;
  for (const std::string_view line : text_lines(stream)) {
    std::size_t at = std::string_view::npos;
    std::size_t kind = 0;
    for (std::size_t i = 0; i < kSeverities.size(); ++i) {
      const std::size_t found = line.find(kSeverities[i].first);
      if (found < at) {
        at = found;
        kind = i;
      }
    }
    if (at == std::string_view::npos) continue;
    AssemblyDiagnostic diagnostic;
    diagnostic.severity = kSeverities[kind].second;
    diagnostic.text = std::string(line.substr(at + kSeverities[kind].first.size()));
    // FILE, FILE:LINE or FILE:LINE:COLUMN.
    std::string_view where = line.substr(0, at);
    std::vector<std::uint32_t> numbers;
    while (numbers.size() < 2) {
      const std::size_t colon = where.rfind(':');
      if (colon == std::string_view::npos || !all_of(where.substr(colon + 1), is_digit)) break;
      std::uint32_t n = 0;
      for (const char c : where.substr(colon + 1)) n = n * 10 + static_cast<std::uint32_t>(c - '0');
      numbers.insert(numbers.begin(), n);
      where = where.substr(0, colon);
    }
    diagnostic.place.file = std::string(where);
    if (!numbers.empty()) diagnostic.place.line = numbers[0];
    if (numbers.size() > 1) diagnostic.place.column = numbers[1];
    if (kSeverities[kind].first == ": note: ") {
      if (!diagnostics.empty()) diagnostics.back().notes.push_back(std::move(diagnostic));
    } else {
      diagnostics.push_back(std::move(diagnostic));
    }
  }
  return diagnostics;
}

AssemblyFacts assemble_for_editor(const AssemblyRequest& request, FileSystem& disk,
                                  const std::map<std::string, std::string>& buffers) {
  OverlayFileSystem files(disk, request.root, buffers);
  FixedClock clock(0);
  std::string out_text;
  std::string err_text;
  {
    StringOutputStream out(out_text);
    StringOutputStream err(err_text);
    Platform platform{files, clock, out, err};
    run_assembler(platform, assembly_arguments(request));
  }
  AssemblyFacts facts;
  facts.diagnostics = parse_gnu_diagnostics(err_text);
  // Pass 1 reads the source and then the COPY files in the order of their numbers; pass 2
  // reads the COPY files again.
  std::vector<std::string> copy_numbers;
  if (files.opened().size() > 1) {
    const std::size_t copies = (files.opened().size() - 1 + 1) / 2;
    copy_numbers.assign(files.opened().begin() + 1, files.opened().begin() + 1 + copies);
  }
  facts.texts[request.source] = read_text(files, request.source);
  for (const std::string& copy : copy_numbers) {
    if (std::find(facts.copy_files.begin(), facts.copy_files.end(), copy) !=
        facts.copy_files.end()) {
      continue;
    }
    facts.copy_files.push_back(copy);
    facts.texts[copy] = read_text(files, copy);
  }
  const std::string* listing = nullptr;
  for (const auto& [name, text] : files.written()) {
    if (name.ends_with(".lst")) listing = &text;
  }
  facts.completed = listing != nullptr;
  if (listing != nullptr) ListingReader(facts, copy_numbers, request.source).read(*listing);
  place_columns(facts);
  mark_registers(facts);
  return facts;
}

}  // namespace kora::lsp
