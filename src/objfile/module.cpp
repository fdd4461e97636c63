#include "objfile/module.h"

#include "objfile/format.h"
#include "objfile/printable.h"
#include "symbols/reserved_names.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::objfile {
namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || c == '$'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// A name as the assembler writes it in a REF or DEF field: a letter or '$', then letters,
// digits and '$', then blanks to the sixth character; and none it keeps for itself.
bool is_assembler_name(std::string_view padded) {
  if (!is_name_start(padded[0])) return false;
  std::size_t i = 1;
  while (i < padded.size() && is_name_char(padded[i])) ++i;
  while (i < padded.size() && padded[i] == ' ') ++i;
  return i == padded.size() && !is_reserved_name(padded.data());
}

// The header holds the identifier upper-cased, and no source line holds a zero byte or a
// Ctrl-Z, which end a line and a file.
bool is_assembler_identifier(std::string_view identifier) {
  for (const char c : identifier) {
    if ((c >= 'a' && c <= 'z') || c == '\0' || c == '\x1A') return false;
  }
  return true;
}

// The name or identifier behind the word of a REF, DEF or header field.
std::string_view after_word(std::string_view body) { return body.substr(kWordDigits); }

std::string field_place(const Field& field) {
  return "field '" + std::string(1, field.tag) + "' in column " + std::to_string(field.column);
}

}  // namespace

void ObjectFileReader::field(const Field& field) {
  ++file_.fields_by_tag[static_cast<unsigned char>(field.tag)];
  const bool first = fields_++ == 0;
  if (first != (field.tag == tags::kProgramHeader)) {
    problem({field.line,
             first ? "the first field is not the program header" : "a second program header"});
  }
  const std::string_view body = field.body;
  if (field.tag == tags::kProgramHeader && !is_assembler_identifier(after_word(body))) {
    problem({field.line, field_place(field) + " holds the identifier '" +
                             printable(without_padding(after_word(body))) +
                             "', which no IDT writes"});
  }
  if (first && field.tag == tags::kProgramHeader) identifier_ = after_word(body);
  if (declares_name(field.tag)) check_name(field);
  if (!sound_) return;  // nothing of a damaged file is kept
  Module& module = file_.module;
  using Kind = Content::Kind;
  auto content = [&](Kind kind, std::uint16_t value, std::uint16_t reference = 0) {
    module.contents.push_back({kind, value, reference, field.line});
  };
  switch (field.tag) {
    case tags::kProgramHeader:
      module.relocatable_size = hex_word_value(body);
      module.identifier = after_word(body);
      break;
    case tags::kReference: module.references.push_back(without_padding(after_word(body))); break;
    case tags::kRelocatableDefinition:
    case tags::kAbsoluteDefinition:
    case tags::kRelocatableSecondary:
    case tags::kAbsoluteSecondary:
      module.definitions.push_back(
          {without_padding(after_word(body)), hex_word_value(body),
           field.tag == tags::kAbsoluteDefinition || field.tag == tags::kAbsoluteSecondary,
           field.tag == tags::kRelocatableSecondary || field.tag == tags::kAbsoluteSecondary,
           field.line});
      break;
    case tags::kAbsoluteLoadAddress: content(Kind::LoadAbsolute, hex_word_value(body)); break;
    case tags::kRelocatableLoadAddress: content(Kind::LoadRelocatable, hex_word_value(body)); break;
    case tags::kAbsoluteWord: content(Kind::AbsoluteWord, hex_word_value(body)); break;
    case tags::kRelocatableWord: content(Kind::RelocatableWord, hex_word_value(body)); break;
    case tags::kExternalWord:
      content(Kind::ExternalWord, hex_word_value(after_word(body)), hex_word_value(body));
      break;
    case tags::kByte: content(Kind::Byte, hex_word_value(body)); break;
    default: break;
  }
}

// A REF or DEF name is one the assembler writes, and one name is declared once: the
// assembler keeps one symbol of each name, external or defined.
void ObjectFileReader::check_name(const Field& field) {
  const std::string_view padded = after_word(field.body);
  std::string name = without_padding(padded);
  if (!is_assembler_name(padded)) {
    problem({field.line, field_place(field) + " holds '" + printable(name) +
                             "', which is no name an assembly writes"});
    return;
  }
  const auto [first, added] = declared_.emplace(std::move(name), field.line);
  if (!added) {
    problem({field.line, field_place(field) + " declares " + first->first + ", which line " +
                             std::to_string(first->second) + " declares already"});
  }
}

void ObjectFileReader::trailer(const Trailer& trailer) { file_.module.trailer = trailer; }

void ObjectFileReader::problem(Problem problem) {
  if (sound_) file_.module = Module();
  sound_ = false;
  report_(problem);
}

ObjectFile ObjectFileReader::finish() {
  records_.finish();
  if (fields_ == 0 && records_.lines() > 0 && !records_.stopped())
    problem({0, "the file holds no program header"});
  file_.records = records_.lines() > 0 ? records_.lines() - 1 : 0;
  return std::move(file_);
}

ObjectFile read_object_file(std::string_view text, std::vector<Problem>& problems) {
  ObjectFileReader reader([&problems](const Problem& problem) { problems.push_back(problem); });
  reader.take(text);
  return reader.finish();
}

}  // namespace kora::objfile
