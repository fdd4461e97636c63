// What pass 1 learnt of each statement from its text alone, kept compactly in the order of
// the lines, so that pass 2 takes it instead of scanning the text again: where the label,
// the operation and the operands stand, which mnemonic or directive the operation names,
// which node the label and each operand that is a single name are, and the bytes of an
// instruction or BYTE or DATA statement that depends on its text alone. What depends on the
// symbols' values (a name's value, the label rule, every pass-2 diagnostic) pass 2 still works out
// itself, from the symbols as they now stand.
#pragma once

#include <cstdint>
#include <string_view>

#include "isa/mnemonics.h"
#include "source/note_log.h"
#include "source/statement_kind.h"

namespace kora {

// The fields of a statement as pass 1 scanned them without a diagnostic.
struct NotedFields {
  StatementKind kind = StatementKind::NoOperation;
  // The label's length (0: none; a label is never longer than its significant characters
  // here, a longer one being a diagnostic) and its node number.
  std::uint8_t label_length = 0;
  std::uint32_t label_symbol = 0;
  Instruction instruction;
  std::uint8_t directive = 0;  // the row of the directive table
  // The scan position and character on the operand field, behind the operation's blanks.
  std::uint32_t operands_at = 0;
  std::uint8_t operand_char = 0;
};

// An operand that is a single name, as pass 1 read it.
struct NotedName {
  // The scan position at its first character and behind it, and the character there.
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t end_char = 0;
  std::uint32_t symbol = 0;  // the node number
};

class PassOneNotes {
 public:
  // What a statement that depends on its text alone emits: bytes and absolute words.
  struct Emitted {
    std::uint16_t value = 0;
    bool word = false;
  };
  static constexpr std::size_t kMostEmitted = 5;
  struct NotedBytes {
    std::size_t count = 0;
    Emitted items[kMostEmitted];
  };

  // Drops the notes of the file before.
  void start_file();

  // Pass 1, once a statement: its fields, or that pass 2 must scan them again. The
  // operands noted next belong to this statement; with `bytes_alone` the bytes it emits
  // are noted too, unless it turns out to depend on more than its text. Inline, as every
  // line passes here.
  void note_fields(std::string_view line, const NotedFields& fields, bool bytes_alone) {
    std::uint64_t record = kFieldsNoted | static_cast<std::uint64_t>(fields.kind) << kKindShift |
                           (fields.label_length & kLabelLengthMask) |
                           line_check(line) << kLineCheckShift |
                           static_cast<std::uint64_t>(fields.operands_at) << kOperandsAtShift |
                           static_cast<std::uint64_t>(fields.operand_char) << kOperandCharShift;
    if (fields.kind == StatementKind::Directive) {
      record |= static_cast<std::uint64_t>(fields.directive) << kOperationShift;
    } else {
      record |= (static_cast<std::uint64_t>(fields.instruction.code) |
                 static_cast<std::uint64_t>(fields.instruction.format) << 8)
                << kOperationShift;
    }
    if (fields.label_length != 0) labels_.push_back(fields.label_symbol);
    statements_.push_back(record);
    independent_ = bytes_alone;
    emitted_count_ = 0;
  }
  void note_unscanned_statement(std::string_view line) {
    statements_.push_back(line_check(line) << kLineCheckShift);
    independent_ = false;
  }
  // The highest scan position a statement's fields are noted with.
  static constexpr std::uint32_t kMostNotedPosition = 0xFFFF;
  void note_name(const NotedName& name) {
    // An operand evaluated outside a statement (by a test of one part) has nowhere to go.
    if (statements_.size() == 0) return;
    const std::uint32_t length = name.end - name.start;
    std::uint64_t& statement = statements_.back();
    if (name.start > kMostNotedPosition || length > 0xFF || (statement >> kOperandsShift) == 0xFF) {
      return;
    }
    statement += std::uint64_t{1} << kOperandsShift;
    names_.push_back(name.start | length << 16 | std::uint64_t{name.end_char} << 24 |
                     std::uint64_t{name.symbol} << 32);
  }
  // Pass 1, while a statement runs: it depends on something a pass may see otherwise (a
  // symbol, $, a displacement from the location, listing options), and the bytes and
  // words it emits.
  void note_varying() { independent_ = false; }
  void note_emitted(std::uint16_t value, bool word, bool constant) {
    if (emitted_count_ == kMostEmitted || !constant) {
      independent_ = false;
      return;
    }
    emitted_[emitted_count_++] = {value, word};
  }
  // Pass 1, once the statement is done: when it depended on nothing but its text and met
  // no diagnostic, pass 2 emits its bytes as noted instead of running it again.
  void finish_statement(bool clean) {
    if (independent_ && clean) note_bytes();
  }

  // Pass 2 reads the notes from the first statement on.
  void begin_pass_two();
  // Pass 2, once a statement: its fields, or null when they are to be scanned. A line
  // that is not the one pass 1 noted (the file changed under the digests' eyes) ends the
  // notes for the rest of the file, so nothing noted of another text is ever taken.
  const NotedFields* next_statement(std::string_view line);
  // The note of the statement's operand that is a single name starting at this scan
  // position, or null.
  const NotedName* name_at(std::uint32_t start);
  // The noted bytes of the statement, or null when it is to be encoded.
  const NotedBytes* bytes_of_statement() const { return has_bytes_ ? &bytes_ : nullptr; }

 private:
  // A statement in a word: its tag (fields noted, bytes noted, kind, label length), the
  // line's length modulo 256 (enough to tell it from another line), the operation (an
  // instruction's code and format, a directive's row), the scan position and character
  // on the operand field, and the number of names noted of its operands. A name in a
  // word: start, length, the character behind it and the node number.
  static constexpr std::uint64_t kFieldsNoted = 0x80;
  static constexpr std::uint64_t kBytesNoted = 0x40;
  static constexpr unsigned kKindShift = 4;
  static constexpr std::uint64_t kLabelLengthMask = 0x07;
  static constexpr unsigned kLineCheckShift = 8;
  static constexpr unsigned kOperationShift = 16;
  static constexpr unsigned kOperandsAtShift = 32;
  static constexpr unsigned kOperandCharShift = 48;
  static constexpr unsigned kOperandsShift = 56;
  static std::uint64_t line_check(std::string_view line) { return line.size() & 0xFF; }

  void note_bytes();
  void take_noted_bytes();

  NoteLog<std::uint64_t> statements_;
  NoteLog<std::uint32_t> labels_;
  NoteLog<std::uint64_t> names_;
  // The emitted bytes of the statements noted with them: a byte for the count and which
  // items are words, then each item's bytes, high first.
  NoteLog<std::uint8_t> bytes_log_;
  // Pass 1: the statement being run.
  bool independent_ = false;
  std::size_t emitted_count_ = 0;
  Emitted emitted_[kMostEmitted];

  // Pass 2's reader: the next statement, label, name and byte, and the end of the current
  // statement's names.
  std::size_t next_statement_ = 0;
  std::size_t next_label_ = 0;
  std::size_t next_name_ = 0;
  std::size_t names_end_ = 0;
  std::size_t next_byte_ = 0;
  bool replaying_ = false;
  bool has_bytes_ = false;
  NotedBytes bytes_;
  NotedFields fields_;
  NotedName name_;
};

}  // namespace kora
