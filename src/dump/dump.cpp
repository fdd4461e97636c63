#include "dump/dump.h"

#include <map>
#include <vector>

#include "dump/hex_text.h"
#include "dump/object_image.h"
#include "objfile/module.h"

namespace kora::dump {
namespace {

constexpr std::size_t kBytesPerRow = 16;

std::string padded(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string section_name(bool absolute) { return absolute ? "absolute" : "relocatable"; }

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// "PRINT", "PRINT+0002", "PRINT-0001": the offset modulo 65536, negative from 0x8000 on.
std::string external_text(const objfile::Module& module, const RelocatedWord& word) {
  const std::string name = reference_name(module, word.reference);
  std::string offset;
  if (word.value != 0 && word.value < 0x8000) offset = "+" + hex_word(word.value);
  if (word.value >= 0x8000)
    offset = "-" + hex_word(static_cast<std::uint16_t>(0x10000 - word.value));
  return (name.empty() ? "REF " + std::to_string(word.reference) + "?" : name) + offset;
}

void dump_header(const objfile::Module& module, std::string& out) {
  const std::string id = trimmed(module.identifier);
  out += "Module " + (id.empty() ? "(blank identifier)" : id) + "\n";
  out += "  relocatable size  " + hex_word(module.relocatable_size) + "\n";
}

void dump_references(const objfile::Module& module, std::string& out) {
  out += "\nExternal references\n";
  if (module.references.empty()) out += "  none\n";
  for (std::size_t n = 0; n < module.references.size(); ++n) {
    out += "  " + padded(std::to_string(n), 4) + module.references[n] + "\n";
  }
}

void dump_definitions(const objfile::Module& module, std::string& out) {
  out += "\nDefinitions\n";
  if (module.definitions.empty()) out += "  none\n";
  for (const objfile::Definition& definition : module.definitions) {
    out += "  " + padded(definition.name, 8) + hex_word(definition.value) + "  " +
           padded(definition.secondary ? "SDEF" : "DEF", 6) + section_name(definition.absolute) +
           "\n";
  }
}

void dump_segment(const objfile::Module& module, const Segment& segment, std::string& out) {
  const std::size_t size = segment.bytes.size();
  out += "  " + section_name(segment.absolute) + " " + hex_word(segment.start);
  if (size == 0) {
    out += ", no bytes\n";
    return;
  }
  out += "-" + hex_word(segment.address(size - 1)) + ", " + std::to_string(size) +
         (size == 1 ? " byte\n" : " bytes\n");
  for (std::size_t row = 0; row < size; row += kBytesPerRow) {
    const std::size_t end = std::min(size, row + kBytesPerRow);
    std::string line = "    " + hex_word(segment.address(row)) + " ";
    for (std::size_t i = row; i < end; ++i) line += " " + hex_byte(segment.bytes[i]);
    out += line + "\n";
    for (const RelocatedWord& word : segment.words) {
      if (word.offset < row || word.offset >= end) continue;
      out += "          " + hex_word(segment.address(word.offset)) +
             (word.external ? " external word " + external_text(module, word)
                            : " relocatable word " + hex_word(word.value)) +
             "\n";
    }
  }
}

void dump_summary(const objfile::ObjectFile& file, const std::vector<Segment>& segments,
                  std::size_t record_count, std::string& out) {
  std::size_t absolute_bytes = 0;
  std::size_t relocatable_bytes = 0;
  for (const Segment& segment : segments) {
    (segment.absolute ? absolute_bytes : relocatable_bytes) += segment.bytes.size();
  }
  static constexpr char kTags[] = "K456()9ABCE*";
  std::map<char, std::size_t> counts;
  for (const objfile::Field& field : file.fields) ++counts[field.tag];
  std::string fields;
  for (const char* tag = kTags; *tag != 0; ++tag) {
    if (counts[*tag] == 0) continue;
    if (!fields.empty()) fields += ", ";
    fields += std::string(1, *tag) + " " + std::to_string(counts[*tag]);
  }
  out += "\nSummary\n";
  out += "  absolute bytes     " + std::to_string(absolute_bytes) + "\n";
  out += "  relocatable bytes  " + std::to_string(relocatable_bytes) + "\n";
  out += "  records            " + std::to_string(record_count) + "\n";
  out += "  fields             " + std::to_string(file.fields.size()) + ": " + fields + "\n";
}

}  // namespace

std::string dump_object_file(const std::string& file_name, const objfile::ObjectFile& file,
                             std::size_t record_count) {
  const objfile::Module module = objfile::interpret(file);
  const std::vector<Segment> segments = build_segments(module);
  std::string out = file_name + "\n\n";
  dump_header(module, out);
  dump_references(module, out);
  dump_definitions(module, out);
  out += "\nContents\n";
  if (segments.empty()) out += "  none\n";
  for (const Segment& segment : segments) dump_segment(module, segment, out);
  const objfile::Trailer& trailer = file.trailer;
  out += "\nTrailer\n";
  out += "  identifier  " + trimmed(trailer.program_id) + "\n";
  out += "  assembled   " + trailer.date + "  " + trailer.time + "\n";
  out += "  version     " + trailer.version + "\n";
  dump_summary(file, segments, record_count, out);
  return out;
}

}  // namespace kora::dump
