#include "sim/firmware_test_file.h"

#include <cctype>
#include <sstream>

#include "isa/operand_syntax.h"
#include "link/options.h"
#include "sim/board_file.h"
#include "sim/images.h"
#include "text/hex.h"

namespace kora::sim {
namespace {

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
    if (keyword == "load" || keyword == "symbols" || keyword == "board") {
      if (words.size() != 2) return error(keyword + " takes one file name");
      const std::string name = beside(path_, words[1]);
      // Named with the line: they are read after the whole file.
      std::string reason;
      const std::string path = keyword == "load" ? image_name(name).path : name;
      if (!files_.open_read(path, reason)) return error("cannot open '" + path + "': " + reason);
      if (keyword == "load") {
        file_.images.push_back(name);
        return true;
      }
      if (keyword == "board") return read_board(name);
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
    Step step;
    step.line = line_;
    if (keyword == "call" || keyword == "run") {
      const bool call = keyword == "call";
      if (call ? words.size() != 2 : words.size() != 3 || words[1] != "until") {
        return error(call ? "call takes a routine" : "run takes 'until' and an address");
      }
      const std::optional<std::uint16_t> address = value_of(words.back(), 0xFFFF);
      if (!address) return false;
      step.kind = call ? Step::Call : Step::RunUntil;
      step.value = *address;
    } else if ((keyword == "set" || keyword == "expect") && words.size() > 1 &&
               words[1] == "serial") {
      if (!file_.board.serial) return error("the board has no serial port");
      step.kind = keyword == "set" ? Step::Set : Step::Expect;
      step.place = Place{Place::Serial, 0, "serial"};
      const std::optional<std::string> text = quoted_text(line, line.find("serial") + 6);
      if (!text) return false;
      step.text = *text;
    } else if (keyword == "expect" && words.size() > 1 && words[1] == "device") {
      if (words.size() < 3) return error("expect device takes a device and its codes");
      const auto& devices = file_.board.write_only;
      std::size_t index = 0;
      while (index < devices.size() && devices[index].name != words[2]) ++index;
      if (index == devices.size()) return error("the board has no device '" + words[2] + "'");
      step.kind = Step::Expect;
      step.place = Place{Place::Device, static_cast<std::uint16_t>(index), "device " + words[2]};
      for (std::size_t at = 3; at < words.size(); ++at) {
        const std::optional<std::uint16_t> code = value_of(words[at], 0xFF);
        if (!code) return false;
        step.codes.push_back(static_cast<std::uint8_t>(*code));
      }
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

  bool read_board(const std::string& name) {
    if (!file_.cases.empty()) return error("board before the first test");
    std::optional<BoardDescription> board = read_board_file(files_, name, diagnostics_);
    if (board) file_.board = std::move(*board);
    return board.has_value();
  }

  // A text in double quotes from line[from] on, with the escapes \r, \n, \t, \\, \" and
  // \xHH; nothing but a comment may follow it.
  std::optional<std::string> quoted_text(const std::string& line, std::size_t from) {
    std::size_t at = line.find_first_not_of(" \t", from);
    if (at == std::string::npos || line[at] != '"') return fail("give the text in double quotes");
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] != '\\') {
        text += line[at];
        continue;
      }
      const char escape = ++at < line.size() ? line[at] : ' ';
      if (escape == 'x' && at + 2 < line.size()) {
        const std::optional<std::uint8_t> byte =
            parse_digits<std::uint8_t>(std::string_view(line).substr(at + 1, 2), 16);
        if (!byte) return fail("\\x takes two hex digits");
        text += static_cast<char>(*byte);
        at += 2;
        continue;
      }
      constexpr std::string_view escapes = "rnt\\\"";
      const std::size_t which = escapes.find(escape);
      if (which == std::string::npos) return fail("unknown escape in the text");
      text += "\r\n\t\\\""[which];
    }
    if (at >= line.size()) return fail("the text has no closing quote");
    const std::size_t rest = line.find_first_not_of(" \t\r", at + 1);
    if (rest != std::string::npos && line[rest] != '#') return fail("text after the closing quote");
    return text;
  }

  bool read_symbols(const std::string& name) {
    file_.names = read_symbol_file(files_, name, diagnostics_);
    return file_.names.has_value();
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
    const SymbolNames::Lookup found = file_.names->address_of(text);
    if (found.ambiguous) {
      return fail("'" + text + "' is a label of several modules; name a global symbol");
    }
    const std::optional<std::uint16_t> address = found.address;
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
    if (const std::optional<std::uint8_t> number = file_register(name)) {
      return Place{Place::Register, *number, name};
    }
    if (name == "SP") return Place{Place::StackPointer, 0, name};
    if (name == "ST") return Place{Place::Status, 0, name};
    if (name == "PC") return Place{Place::ProgramCounter, 0, name};
    if (name == "STATES") return Place{Place::States, 0, "states"};
    const std::string bits = "CNZI";
    if (name.size() == 1 && bits.find(name[0]) != std::string::npos) {
      return Place{Place::Bit, static_cast<std::uint16_t>(0x80 >> bits.find(name[0])), name};
    }
    return fail("unknown place '" + text + "'");
  }

  const std::string& path_;
  FileSystem& files_;
  link::Diagnostics& diagnostics_;
  std::size_t line_ = 0;
  TestFile file_;
};

}  // namespace

std::optional<TestFile> parse_test_file(const std::string& path, const std::string& text,
                                        FileSystem& files, link::Diagnostics& diagnostics) {
  return Parser(path, files, diagnostics).parse(text);
}

}  // namespace kora::sim
