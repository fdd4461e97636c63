#include "objfile/module.h"

namespace kora::objfile {

std::string trim_name(std::string_view padded) {
  const std::size_t end = padded.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(padded.substr(0, end + 1));
}

void ObjectFileReader::field(const Field& field) {
  ++file_.fields_by_tag[static_cast<unsigned char>(field.tag)];
  const bool first = fields_++ == 0;
  if (first != (field.tag == 'K')) {
    problem({field.line,
             first ? "the first field is not the program header" : "a second program header"});
  }
  if (!sound_) return;  // nothing of a damaged file is kept
  Module& module = file_.module;
  const std::string_view body = field.body;
  using Kind = Content::Kind;
  auto content = [&](Kind kind, std::uint16_t value, std::uint16_t reference = 0) {
    module.contents.push_back({kind, value, reference, field.line});
  };
  switch (field.tag) {
    case 'K':
      module.relocatable_size = hex_word(body);
      module.identifier = body.substr(4);
      break;
    case '4': module.references.push_back(trim_name(body.substr(4))); break;
    case '5':
    case '6':
    case '(':
    case ')':
      module.definitions.push_back({trim_name(body.substr(4)), hex_word(body),
                                    field.tag == '6' || field.tag == ')',
                                    field.tag == '(' || field.tag == ')', field.line});
      break;
    case '9': content(Kind::LoadAbsolute, hex_word(body)); break;
    case 'A': content(Kind::LoadRelocatable, hex_word(body)); break;
    case 'B': content(Kind::AbsoluteWord, hex_word(body)); break;
    case 'C': content(Kind::RelocatableWord, hex_word(body)); break;
    case 'E': content(Kind::ExternalWord, hex_word(body.substr(4)), hex_word(body)); break;
    case '*': content(Kind::Byte, hex_word(body)); break;
    default: break;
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
