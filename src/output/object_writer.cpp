#include "output/object_writer.h"

#include <vector>

#include "driver/assembler.h"
#include "output/hex.h"

namespace kora {

void ObjectWriter::start_file() {
  obj_checksum = 0;
  obj_byte_pending = false;
  code_before_origin = false;
  object_active = as_.options.opt_object;
}

void ObjectWriter::obj_put_char(char c) {
  if (!object_active) return;
  obj_record_buffer[obj_record_length++] = c;
  obj_checksum = static_cast<std::uint16_t>(obj_checksum + static_cast<unsigned char>(c));
}

void ObjectWriter::obj_put_hex_byte(std::uint16_t v) {
  obj_put_char(hex_digit(v >> 4));
  obj_put_char(hex_digit(v));
}

void ObjectWriter::obj_put_hex_word(std::uint16_t v) {
  if (!object_active) return;
  // Every code word passes here: its four digits go into the record at once.
  char* digits = obj_record_buffer.data() + obj_record_length;
  put_hex_word(digits, v);
  for (int i = 0; i < 4; ++i) {
    obj_checksum = static_cast<std::uint16_t>(obj_checksum + static_cast<unsigned char>(digits[i]));
  }
  obj_record_length += 4;
}

void ObjectWriter::close_record() {
  obj_put_char('7');
  obj_put_hex_word(static_cast<std::uint16_t>(-obj_checksum));
  obj_put_char('F');
  obj_checksum = 0;
  // The line end is not part of the checksum.
  obj_record_buffer[obj_record_length++] = '\n';
  object_file->write(std::string_view(obj_record_buffer.data(), obj_record_length));
  obj_record_length = 0;
  if (object_file->error()) as_.diag.report_error(ERR_OBJECT_WRITE);
}

void ObjectWriter::obj_begin_field(char tag, std::size_t length) {
  if (!as_.pass.pass_two || !object_active) return;
  if (obj_byte_pending) {
    // A held byte is flushed before the next field, without the length test.
    obj_put_char('*');
    obj_put_hex_byte(obj_pending_word >> 8);
    obj_byte_pending = false;
  }
  if (obj_record_length + length > kRecordLimit) close_record();
  obj_put_char(tag);
}

void ObjectWriter::emit_byte(std::uint16_t value) {
  const std::uint8_t byte = value & 0xFF;
  if (as_.pass.pass_two) {
    if (object_active) {
      if (obj_byte_pending) {
        obj_pending_word = static_cast<std::uint16_t>(obj_pending_word | byte);
        obj_byte_pending = false;
        obj_begin_field('B', 5);
        obj_put_hex_word(obj_pending_word);
      } else {
        obj_pending_word = static_cast<std::uint16_t>(byte << 8);
        obj_byte_pending = true;
      }
    }
    as_.listing.collect_bytes(byte, 0, false);
  } else if (!as_.locations.origin_seen) {
    code_before_origin = true;
  }
  ++as_.pass.location_counter;
}

void ObjectWriter::emit_word(std::uint16_t value, std::uint16_t attr) {
  if (as_.pass.pass_two) {
    if (object_active) {
      if ((attr & ATTR_EXTERNAL) != 0) {
        obj_begin_field('E', 9);
        obj_put_hex_word(as_.expr.ref_index);
      } else {
        obj_begin_field((attr & ATTR_ABSOLUTE) != 0 ? 'B' : 'C', 5);
      }
      obj_put_hex_word(value);
    }
    as_.listing.collect_bytes(static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value & 0xFF), true);
  } else if (!as_.locations.origin_seen) {
    code_before_origin = true;
  }
  as_.pass.location_counter = static_cast<std::uint16_t>(as_.pass.location_counter + 2);
}

void ObjectWriter::obj_write_header() {
  PassState& pass = as_.pass;
  if ((pass.section_attr & ATTR_ABSOLUTE) == 0 &&
      pass.location_counter > pass.relocatable_high_water) {
    pass.relocatable_high_water = pass.location_counter;
  }
  obj_put_char('K');
  obj_put_hex_word(pass.relocatable_high_water);
  for (const char c : as_.file.program_id) {
    obj_put_char(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
}

void ObjectWriter::write_header_once() {
  if (obj_header_written) return;
  obj_write_header();
  obj_header_written = true;
}

void ObjectWriter::put_name(const SymbolNode& node) {
  for (int i = 0; i < as_.symbols.symbol_length; ++i) obj_put_char(node.name[i]);
}

namespace {

bool writes_ref_field(const SymbolNode& node) { return (node.flags & ATTR_EXTERNAL) != 0; }

bool writes_def_field(const SymbolNode& node) {
  return (node.flags & ATTR_DEFINED) != 0 && (node.flags & (ATTR_DEF | ATTR_SDEF)) != 0;
}

}  // namespace

void ObjectWriter::ref_visit(SymbolNode& node) {
  if (writes_ref_field(node)) {
    write_header_once();
    obj_begin_field('4', static_cast<std::size_t>(as_.symbols.symbol_length) + 5);
    obj_put_hex_word(0);
    put_name(node);
    node.value = as_.expr.ref_index++;
  }
  node.flags |= ATTR_FORWARD;
}

void ObjectWriter::def_visit(SymbolNode& node) {
  if (!writes_def_field(node)) return;
  write_header_once();
  const bool absolute = (node.flags & ATTR_ABSOLUTE) != 0;
  const char tag = (node.flags & ATTR_SDEF) != 0 ? (absolute ? ')' : '(') : (absolute ? '6' : '5');
  obj_begin_field(tag, static_cast<std::size_t>(as_.symbols.symbol_length) + 5);
  obj_put_hex_word(node.value);
  put_name(node);
}

void ObjectWriter::obj_begin_pass_two() {
  obj_byte_pending = false;
  object_active = as_.options.opt_object;
  obj_record_length = 0;
  as_.expr.ref_index = 0;
  obj_header_written = false;
  // The two mutually recursive walks (REF visit for the nodes they are called on, DEF visit
  // for their children, and so on down) meet every node in descending order; which visit
  // a node gets in a walk depends only on the parity of its depth. They are made as one
  // walk over the tree: the second visits that write a field are kept in walk order and
  // made behind it, and the mark the other second visits leave is set at once.
  std::vector<SymbolNode*> writing_second_visits;
  as_.symbols.for_each_descending([&](SymbolNode& node) {
    const bool even = node.depth % 2 == 0;
    if (even) {
      ref_visit(node);
    } else {
      def_visit(node);
      node.flags |= ATTR_FORWARD;
    }
    if (even ? writes_def_field(node) : writes_ref_field(node)) {
      writing_second_visits.push_back(&node);
    }
  });
  for (SymbolNode* node : writing_second_visits) {
    if (node->depth % 2 == 0) {
      def_visit(*node);
    } else {
      ref_visit(*node);
    }
  }
  write_header_once();
  if (code_before_origin) {
    obj_begin_field('A', 5);
    obj_put_hex_word(0);
  }
}

void ObjectWriter::obj_write_trailer() {
  object_active = as_.options.opt_object;
  if (!object_active) return;
  // A field that never fits closes the last record, flushing a held byte into it.
  obj_begin_field(':', kRecordLimit);
  obj_record_length = 0;
  const std::string& stamp = as_.file.date_time_text;
  std::string line = ":      ";
  line += as_.file.program_id;
  line += "  ";
  line += stamp.substr(4, 3) + stamp.substr(8, 2) + " " + stamp.substr(22, 2);
  line += "  ";
  line += stamp.substr(11, 8);
  line += "    KORA       VERSION ";
  line += Assembler::kVersion;
  line += '\n';
  object_file->write(line);
  const bool ok = object_file->flush();
  object_file = nullptr;
  if (!ok) as_.diag.report_error(ERR_OBJECT_WRITE);
}

}  // namespace kora
