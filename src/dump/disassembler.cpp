#include "dump/disassembler.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dump/decode_table.h"
#include "isa/operand_syntax.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::dump {
namespace {

constexpr std::size_t kOperationColumn = 7;  // counted from 0
constexpr std::size_t kOperandColumn = 12;
constexpr std::size_t kCommentColumn = 32;

// Two digits when the value fits a byte, else four.
std::string hex_short(std::uint16_t value) {
  return value <= 0xFF ? hex_byte(value) : hex_word(value);
}

// "+>12", "->0100" or "" for 0: an offset modulo 65536, negative from 0x8000 on.
std::string signed_offset(std::uint16_t offset) {
  if (offset == 0) return "";
  if (offset < 0x8000) return "+>" + hex_short(offset);
  return "->" + hex_short(static_cast<std::uint16_t>(0x10000 - offset));
}

// A word of the line whose first byte is at line_offset: absolute as a number, relocatable
// relative to $ (the line's address) or, in an absolute segment, to the relocatable base,
// external as the external's name and offset.
std::string word_text(const Segment& segment, std::size_t line_offset, std::size_t offset,
                      const Naming& naming) {
  const std::uint16_t value =
      static_cast<std::uint16_t>(segment.bytes[offset] << 8 | segment.bytes[offset + 1]);
  const RelocatedWord* word = segment.word_at(offset);
  if (word == nullptr) return ">" + hex_word(value);
  if (word->external) {
    return reference_name(*naming.module, word->reference) + signed_offset(word->value);
  }
  if (segment.absolute) return naming.base + signed_offset(value);
  return "$" + signed_offset(static_cast<std::uint16_t>(value - segment.address(line_offset)));
}

// A jump target, from the displacement behind an instruction of `length` bytes.
std::string target_text(const Segment& segment, std::size_t line_offset, int length,
                        std::uint8_t displacement) {
  const int distance = length + static_cast<std::int8_t>(displacement);
  if (segment.absolute) {
    return ">" + hex_word(static_cast<std::uint16_t>(segment.address(line_offset) + distance));
  }
  return "$" + signed_offset(static_cast<std::uint16_t>(distance));
}

struct DecodedOperand {
  std::uint16_t modes = 0;
  std::string text;
};

}  // namespace

std::optional<SourceLine> decode_instruction(const Segment& segment, std::size_t offset,
                                             const Naming& naming) {
  if (segment.relocated(offset)) return std::nullopt;
  const Decoding& decoding = DecodeTable::instance()[segment.bytes[offset]];
  if (decoding.mnemonic == nullptr) return std::nullopt;
  const Mnemonic& mnemonic = *decoding.mnemonic;
  const InstructionForm& form = *decoding.form;
  const int length = decoding.length();
  if (offset + static_cast<std::size_t>(length) > segment.bytes.size()) return std::nullopt;

  std::size_t at = offset + 1;
  // Reads the operand's bytes at `at`; false when a relocated word lies where the kind has
  // none, or is cut by the operand.
  auto decode = [&](OperandKind kind, DecodedOperand& operand) {
    const int bytes = operand_bytes(kind);
    if (bytes == 2) {
      if (segment.word_at(at) == nullptr && (segment.relocated(at) || segment.relocated(at + 1))) {
        return false;
      }
    } else if (bytes == 1 && segment.relocated(at)) {
      return false;
    }
    const std::uint8_t byte = bytes > 0 ? segment.bytes[at] : 0;
    operand.modes = accepted_modes(kind);
    switch (kind) {
      case OPERAND_NONE: break;
      case OPERAND_A:
        operand.modes = register_modes(REGISTER_A);
        operand.text = register_name(REGISTER_A);
        break;
      case OPERAND_B:
        operand.modes = register_modes(REGISTER_B);
        operand.text = register_name(REGISTER_B);
        break;
      case OPERAND_STATUS: operand.text = STATUS_NAME; break;
      case OPERAND_REGISTER:
      case OPERAND_ANY_REGISTER:
        operand.modes = register_modes(byte);
        operand.text = register_name(byte);
        break;
      case OPERAND_PERIPHERAL: operand.text = peripheral_name(byte); break;
      case OPERAND_IMMEDIATE: operand.text = IMMEDIATE_MARK + (">" + hex_byte(byte)); break;
      case OPERAND_IMMEDIATE_WORD:
        operand.text = IMMEDIATE_MARK + word_text(segment, offset, at, naming);
        break;
      case OPERAND_INDEXED_IMMEDIATE_WORD:
        operand.text = IMMEDIATE_MARK + word_text(segment, offset, at, naming) + INDEX_SUFFIX;
        break;
      case OPERAND_DIRECT:
        operand.text = DIRECT_MARK + word_text(segment, offset, at, naming);
        break;
      case OPERAND_INDEXED:
        operand.text = DIRECT_MARK + word_text(segment, offset, at, naming) + INDEX_SUFFIX;
        break;
      // By its number even for R0 and R1, which the encoder also reads as *A and *B.
      case OPERAND_INDIRECT:
        operand.text = INDIRECT_MARK + (REGISTER_PREFIX + std::to_string(byte));
        break;
      case OPERAND_TRAP_NUMBER: operand.text = std::to_string(decoding.trap_number); break;
      case OPERAND_TARGET: operand.text = target_text(segment, offset, length, byte); break;
    }
    at += static_cast<std::size_t>(bytes);
    return true;
  };

  DecodedOperand first, second, target;
  if (!decode(form.first, first) || !decode(form.second, second)) return std::nullopt;
  const bool jumps = takes_jump_target(mnemonic.format, mnemonic.code);
  if (jumps && !decode(OPERAND_TARGET, target)) return std::nullopt;
  // Bytes the encoder would write otherwise for these operands (12 01 is MOV B,A, which it
  // writes as 62) do not assemble back to themselves.
  if (select_form(mnemonic.format, mnemonic.code, first.modes, second.modes) != &form) {
    return std::nullopt;
  }
  SourceLine line{static_cast<std::size_t>(length), mnemonic_name(mnemonic), first.text};
  for (const DecodedOperand* operand : {&second, &target}) {
    if (!operand->text.empty()) line.operands += "," + operand->text;
  }
  return line;
}

SourceLine disassemble_line(const Segment& segment, std::size_t offset, const Naming& naming) {
  if (std::optional<SourceLine> instruction = decode_instruction(segment, offset, naming)) {
    return *instruction;
  }
  if (segment.word_at(offset) != nullptr) {
    return {2, "DATA", word_text(segment, offset, offset, naming)};
  }
  return {1, "BYTE", ">" + hex_byte(segment.bytes[offset])};
}

namespace {

std::string statement(const std::string& label, const std::string& operation,
                      const std::string& operands, const std::string& comment = "") {
  std::string text = label;
  auto pad_to = [&text](std::size_t column) {
    text.append(text.size() < column ? column - text.size() : 1, ' ');
  };
  if (!operation.empty()) {
    pad_to(kOperationColumn);
    text += operation;
  }
  if (!operands.empty()) {
    pad_to(kOperandColumn);
    text += operands;
  }
  if (!comment.empty()) {
    pad_to(kCommentColumn);
    text += comment;
  }
  return text + "\n";
}

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

// The identifier as IDT wrote it: the trailer keeps its case, the header upper-cases it.
std::string identifier_of(const objfile::Module& module) {
  std::string upper = module.trailer.program_id;
  std::ranges::transform(upper, upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  });
  return without_padding(upper == module.identifier ? module.trailer.program_id
                                                    : module.identifier);
}

// A name for the relocatable base that no name of the module takes: $BASE, else a '$' and
// five letters or digits, six characters in all, so that the assembler keeps every one.
std::string free_base_name(const objfile::Module& module) {
  std::unordered_set<std::string> taken(module.references.begin(), module.references.end());
  for (const objfile::Definition& definition : module.definitions) taken.insert(definition.name);
  std::string name = "$BASE";
  // The candidates differ up to 36^5, more than the names of any module.
  for (std::size_t n = 0; taken.count(name) != 0; ++n) {
    name = "$";
    for (std::size_t rest = n, i = 0; i < 5; ++i, rest /= 36) {
      name += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rest % 36];
    }
  }
  return name;
}

// True when a relocatable word lies in an absolute segment: it is written relative to the base.
bool needs_base(const std::vector<Segment>& segments) {
  for (const Segment& segment : segments) {
    if (!segment.absolute) continue;
    for (const RelocatedWord& word : segment.words) {
      if (!word.external) return true;
    }
  }
  return false;
}

std::string comment_of(const Segment& segment, std::size_t offset, std::size_t size) {
  std::string comment = hex_word(segment.address(offset));
  for (std::size_t i = 0; i < size; ++i) comment += " " + hex_byte(segment.bytes[offset + i]);
  return comment;
}

// The origin directives in front of the segments, chosen so that the assembler takes them
// without a complaint and records the module's relocatable size. It checks an absolute origin
// against the location counter ("Overlaping code" below it) and records the relocatable
// section's size at each origin and at the end of the source; a DORG >0000 moves the counter
// out of the way first where either would go wrong, and writes nothing to the object file.
class Origins {
 public:
  Origins(OutputStream& out, std::uint16_t relocatable_size)
      : out_(out), relocatable_size_(relocatable_size) {}

  void begin(const Segment& segment) {
    if ((segment.absolute && segment.start < location_) || relocatable_too_high()) dummy();
    leave_section();
    out_.write(statement("", segment.absolute ? "AORG" : "RORG", ">" + hex_word(segment.start)));
    absolute_ = segment.absolute;
    location_ = segment.address(segment.bytes.size());
  }

  void finish() {
    if (relocatable_too_high()) dummy();
    leave_section();
    // Reserved space at the end of the relocatable section still counts in its size.
    if (high_water_ < relocatable_size_) {
      out_.write(statement("", "RORG", ">" + hex_word(relocatable_size_)));
    }
  }

 private:
  bool relocatable_too_high() const { return !absolute_ && location_ > relocatable_size_; }
  void dummy() {
    out_.write(statement("", "DORG", ">0000"));
    location_ = 0;
  }
  // An origin or the end of the source records where the relocatable section got to.
  void leave_section() {
    if (!absolute_) high_water_ = std::max(high_water_, location_);
  }

  OutputStream& out_;
  const std::uint16_t relocatable_size_;
  std::uint16_t location_ = 0;  // before the first origin, $ is relocatable 0
  bool absolute_ = false;
  std::uint16_t high_water_ = 0;
};

// A definition as the label of a line: the first line at its address in its section.
struct Home {
  std::size_t segment = 0;
  std::size_t offset = 0;
  const objfile::Definition* definition = nullptr;
};

std::uint32_t place_key(bool absolute, std::uint16_t address) {
  return static_cast<std::uint32_t>(absolute) << 16 | address;
}

// The homes of the definitions, in the order of the lines, found in one walk over the lines;
// the definitions no line starts at are left in unplaced.
std::vector<Home> find_homes(
    const std::vector<Segment>& segments, const Naming& naming,
    std::unordered_map<std::uint32_t, std::vector<const objfile::Definition*>>& unplaced) {
  std::vector<Home> homes;
  for (std::size_t s = 0; s < segments.size() && !unplaced.empty(); ++s) {
    const Segment& segment = segments[s];
    for (std::size_t offset = 0; offset < segment.bytes.size();) {
      const auto found = unplaced.find(place_key(segment.absolute, segment.address(offset)));
      if (found != unplaced.end()) {
        for (const objfile::Definition* definition : found->second) {
          homes.push_back({s, offset, definition});
        }
        unplaced.erase(found);
      }
      offset += disassemble_line(segment, offset, naming).size;
    }
  }
  return homes;
}

}  // namespace

void disassemble(const std::string& file_name, const objfile::Module& module, OutputStream& out) {
  const std::vector<Segment> segments = build_segments(module);
  const Naming naming{&module, needs_base(segments) ? free_base_name(module) : ""};
  std::unordered_map<std::uint32_t, std::vector<const objfile::Definition*>> unplaced;
  for (const objfile::Definition& definition : module.definitions) {
    unplaced[place_key(definition.absolute, definition.value)].push_back(&definition);
  }
  const std::vector<Home> homes = find_homes(segments, naming, unplaced);

  out.write("* " + file_name + " disassembled\n");
  const std::string id = identifier_of(module);
  if (id != "NO$IDT") out.write(statement("", "IDT", quoted(id)));
  for (const std::string& name : module.references) out.write(statement("", "REF", name));
  for (const objfile::Definition& definition : module.definitions) {
    out.write(statement("", definition.secondary ? "SDEF" : "DEF", definition.name));
  }
  // A definition that no line starts at is given its value; before the first origin, $ is
  // relocatable 0.
  for (const objfile::Definition& definition : module.definitions) {
    if (unplaced.count(place_key(definition.absolute, definition.value)) == 0) continue;
    const std::string value = definition.absolute ? ">" + hex_word(definition.value)
                                                  : "$" + signed_offset(definition.value);
    out.write(statement(definition.name, "EQU", value));
  }
  if (!naming.base.empty()) out.write(statement(naming.base, "", ""));

  Origins origins(out, module.relocatable_size);
  auto home = homes.begin();
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& segment = segments[s];
    if (segment.bytes.empty()) continue;
    origins.begin(segment);
    for (std::size_t offset = 0; offset < segment.bytes.size();) {
      for (; home != homes.end() && home->segment == s && home->offset == offset; ++home) {
        out.write(statement(home->definition->name, "", ""));
      }
      const SourceLine line = disassemble_line(segment, offset, naming);
      out.write(
          statement("", line.operation, line.operands, comment_of(segment, offset, line.size)));
      offset += line.size;
    }
  }
  origins.finish();
  out.write(statement("", "END", ""));
}

}  // namespace kora::dump
