#include "dump/object_image.h"

#include <algorithm>

namespace kora::dump {

const RelocatedWord* Segment::word_at(std::size_t offset) const {
  const auto found =
      std::lower_bound(words.begin(), words.end(), offset,
                       [](const RelocatedWord& word, std::size_t at) { return word.offset < at; });
  return found != words.end() && found->offset == offset ? &*found : nullptr;
}

bool Segment::relocated(std::size_t offset) const {
  return word_at(offset) != nullptr || (offset > 0 && word_at(offset - 1) != nullptr);
}

std::vector<Segment> build_segments(const objfile::Module& module) {
  using Kind = objfile::Content::Kind;
  std::vector<Segment> segments;
  auto current = [&segments]() -> Segment& {
    if (segments.empty()) segments.emplace_back();
    return segments.back();
  };
  auto put_word = [](Segment& segment, std::uint16_t word) {
    segment.bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    segment.bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  };
  for (const objfile::Content& content : module.contents) {
    switch (content.kind) {
      case Kind::LoadAbsolute:
      case Kind::LoadRelocatable: {
        Segment segment;
        segment.absolute = content.kind == Kind::LoadAbsolute;
        segment.start = content.value;
        segments.push_back(std::move(segment));
        break;
      }
      case Kind::Byte: current().bytes.push_back(static_cast<std::uint8_t>(content.value)); break;
      case Kind::AbsoluteWord: put_word(current(), content.value); break;
      case Kind::RelocatableWord:
      case Kind::ExternalWord: {
        Segment& segment = current();
        segment.words.push_back({segment.bytes.size(), content.kind == Kind::ExternalWord,
                                 content.reference, content.value});
        put_word(segment, content.value);
        break;
      }
    }
  }
  return segments;
}

std::string reference_name(const objfile::Module& module, std::uint16_t reference) {
  return reference < module.references.size() ? module.references[reference] : std::string();
}

}  // namespace kora::dump
