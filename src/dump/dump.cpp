#include "dump/dump.h"

#include <vector>

#include "dump/object_image.h"
#include "objfile/format.h"
#include "objfile/module.h"
#include "objfile/printable.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::dump {
namespace {

constexpr std::size_t kBytesPerRow = 16;

std::string section_name(bool absolute) { return absolute ? "absolute" : "relocatable"; }

// "PRINT", "PRINT+0002", "PRINT-0001": the offset modulo 65536, negative from 0x8000 on.
std::string external_text(const objfile::Module& module, const RelocatedWord& word) {
  const std::string name = reference_name(module, word.reference);
  std::string offset;
  if (word.value != 0 && word.value < 0x8000) offset = "+" + hex_word(word.value);
  if (word.value >= 0x8000)
    offset = "-" + hex_word(static_cast<std::uint16_t>(0x10000 - word.value));
  return (name.empty() ? "REF " + std::to_string(word.reference) + "?" : objfile::printable(name)) +
         offset;
}

void dump_header(const objfile::Module& module, OutputStream& out) {
  const std::string id = objfile::printable(without_padding(module.identifier));
  out.write("Module " + (id.empty() ? "(blank identifier)" : id) + "\n");
  out.write("  relocatable size  " + hex_word(module.relocatable_size) + "\n");
}

void dump_references(const objfile::Module& module, OutputStream& out) {
  out.write("\nExternal references\n");
  if (module.references.empty()) out.write("  none\n");
  for (std::size_t n = 0; n < module.references.size(); ++n) {
    out.write("  " + padded(std::to_string(n), 4) + objfile::printable(module.references[n]) +
              "\n");
  }
}

void dump_definitions(const objfile::Module& module, OutputStream& out) {
  out.write("\nDefinitions\n");
  if (module.definitions.empty()) out.write("  none\n");
  for (const objfile::Definition& definition : module.definitions) {
    out.write("  " + padded(objfile::printable(definition.name), 8) + hex_word(definition.value) +
              "  " + padded(definition.secondary ? "SDEF" : "DEF", 6) +
              section_name(definition.absolute) + "\n");
  }
}

void dump_segment(const objfile::Module& module, const Segment& segment, OutputStream& out) {
  const std::size_t size = segment.bytes.size();
  out.write("  " + section_name(segment.absolute) + " " + hex_word(segment.start));
  if (size == 0) {
    out.write(", no bytes\n");
    return;
  }
  out.write("-" + hex_word(segment.address(size - 1)) + ", " + std::to_string(size) +
            (size == 1 ? " byte\n" : " bytes\n"));
  // The words are in offset order: each row takes those that begin in it.
  auto word = segment.words.begin();
  for (std::size_t row = 0; row < size; row += kBytesPerRow) {
    const std::size_t end = std::min(size, row + kBytesPerRow);
    std::string line = "    " + hex_word(segment.address(row)) + " ";
    for (std::size_t i = row; i < end; ++i) line += " " + hex_byte(segment.bytes[i]);
    out.write(line + "\n");
    for (; word != segment.words.end() && word->offset < end; ++word) {
      out.write("          " + hex_word(segment.address(word->offset)) +
                (word->external ? " external word " + external_text(module, *word)
                                : " relocatable word " + hex_word(word->value)) +
                "\n");
    }
  }
}

void dump_summary(const objfile::ObjectFile& file, const std::vector<Segment>& segments,
                  OutputStream& out) {
  std::size_t absolute_bytes = 0;
  std::size_t relocatable_bytes = 0;
  for (const Segment& segment : segments) {
    (segment.absolute ? absolute_bytes : relocatable_bytes) += segment.bytes.size();
  }
  std::size_t total = 0;
  std::string fields;
  // The checksums and end marks close records and are not counted among the fields.
  for (const objfile::FieldFormat& format : objfile::kFields) {
    const std::size_t count = file.fields_by_tag[static_cast<unsigned char>(format.tag)];
    if (count == 0) continue;
    total += count;
    if (!fields.empty()) fields += ", ";
    fields += std::string(1, format.tag) + " " + std::to_string(count);
  }
  out.write("\nSummary\n");
  out.write("  absolute bytes     " + std::to_string(absolute_bytes) + "\n");
  out.write("  relocatable bytes  " + std::to_string(relocatable_bytes) + "\n");
  out.write("  records            " + std::to_string(file.records) + "\n");
  out.write("  fields             " + std::to_string(total) + ": " + fields + "\n");
}

}  // namespace

void dump_object_file(const std::string& file_name, const objfile::ObjectFile& file,
                      OutputStream& out) {
  const objfile::Module& module = file.module;
  const std::vector<Segment> segments = build_segments(module);
  out.write(file_name + "\n\n");
  dump_header(module, out);
  dump_references(module, out);
  dump_definitions(module, out);
  out.write("\nContents\n");
  if (segments.empty()) out.write("  none\n");
  for (const Segment& segment : segments) dump_segment(module, segment, out);
  const objfile::Trailer& trailer = module.trailer;
  out.write("\nTrailer\n");
  out.write("  identifier  " + objfile::printable(without_padding(trailer.program_id)) + "\n");
  out.write("  assembled   " + objfile::printable(trailer.date) + "  " +
            objfile::printable(trailer.time) + "\n");
  out.write("  version     " + objfile::printable(trailer.version) + "\n");
  dump_summary(file, segments, out);
}

}  // namespace kora::dump
