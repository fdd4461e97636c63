#include "objfile/module.h"

namespace kora::objfile {

std::string trim_name(const std::string& padded) {
  const std::size_t end = padded.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : padded.substr(0, end + 1);
}

Module interpret(const ObjectFile& file) {
  Module module;
  module.contents.reserve(file.fields.size());
  module.trailer = file.trailer;
  using Kind = Content::Kind;
  for (const Field& field : file.fields) {
    const std::string& body = field.body;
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
      case '9':
        module.contents.push_back({Kind::LoadAbsolute, hex_word(body), 0, field.line});
        break;
      case 'A':
        module.contents.push_back({Kind::LoadRelocatable, hex_word(body), 0, field.line});
        break;
      case 'B':
        module.contents.push_back({Kind::AbsoluteWord, hex_word(body), 0, field.line});
        break;
      case 'C':
        module.contents.push_back({Kind::RelocatableWord, hex_word(body), 0, field.line});
        break;
      case 'E':
        module.contents.push_back(
            {Kind::ExternalWord, hex_word(body.substr(4)), hex_word(body), field.line});
        break;
      case '*':
        module.contents.push_back(
            {Kind::Byte, static_cast<std::uint16_t>(hex_word("00" + body)), 0, field.line});
        break;
      default: break;
    }
  }
  return module;
}

}  // namespace kora::objfile
