#include "link/image.h"

#include <string>

#include "text/hex.h"

namespace kora::link {

bool Image::empty() const {
  for (const std::size_t owner : owner_) {
    if (owner != kFree) return false;
  }
  return true;
}

std::vector<Image::Range> Image::ranges() const {
  std::vector<Range> result;
  for (std::size_t a = 0; a < kSize; ++a) {
    if (owner_[a] == kFree) continue;
    const auto address = static_cast<std::uint16_t>(a);
    if (!result.empty() && result.back().last + 1u == a && result.back().owner == owner_[a]) {
      result.back().last = address;
    } else {
      result.push_back({address, address, owner_[a]});
    }
  }
  return result;
}

std::vector<Image::Chunk> Image::chunks() const {
  std::vector<Chunk> result;
  for (std::size_t a = 0; a < kSize; ++a) {
    if (owner_[a] == kFree) continue;
    const bool continues =
        !result.empty() && a % 16 != 0 && result.back().address + result.back().bytes.size() == a;
    if (!continues) result.push_back({static_cast<std::uint16_t>(a), {}});
    result.back().bytes.push_back(bytes_[a]);
  }
  return result;
}

namespace {

// Two writes to the same bytes: a run of consecutive addresses where the same later module
// met the bytes of the same earlier one.
struct Collision {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::size_t earlier = 0;
  std::size_t earlier_line = 0;
  std::size_t later = 0;
  std::size_t later_line = 0;
};

class Loader {
 public:
  Loader(const std::vector<InputModule>& modules, bool allow_overlap, Diagnostics& diagnostics)
      : modules_(modules), allow_overlap_(allow_overlap), diagnostics_(diagnostics) {}

  void load(std::size_t m, const std::vector<std::uint16_t>& references) {
    using Kind = objfile::Content::Kind;
    const InputModule& input = modules_[m];
    std::uint16_t address = input.base;
    for (const objfile::Content& content : input.module.contents) {
      switch (content.kind) {
        case Kind::LoadAbsolute: address = content.value; break;
        case Kind::LoadRelocatable:
          address = static_cast<std::uint16_t>(input.base + content.value);
          break;
        case Kind::Byte:
          put(address, static_cast<std::uint8_t>(content.value), m, content.line);
          break;
        case Kind::AbsoluteWord: put_word(address, content.value, m, content.line); break;
        case Kind::RelocatableWord:
          put_word(address, static_cast<std::uint16_t>(content.value + input.base), m,
                   content.line);
          break;
        case Kind::ExternalWord:
          if (content.reference < references.size()) {
            put_word(address,
                     static_cast<std::uint16_t>(references[content.reference] + content.value), m,
                     content.line);
          } else {
            diagnostics_.error(input.path, content.line,
                               "external word with REF number " +
                                   std::to_string(content.reference) + ", but the module has " +
                                   std::to_string(references.size()) + " external references");
            address = static_cast<std::uint16_t>(address + 2);
          }
          break;
      }
    }
  }

  void report_collisions() const {
    for (const Collision& c : collisions_) {
      const std::string bytes = c.first == c.last
                                    ? "byte at " + hex_word(c.first)
                                    : "bytes at " + hex_word(c.first) + "-" + hex_word(c.last);
      const std::string earlier = modules_[c.earlier].path + ":" + std::to_string(c.earlier_line);
      const std::string& later = modules_[c.later].path;
      if (allow_overlap_) {
        diagnostics_.warning(later, c.later_line, bytes + " of " + earlier + " overwritten");
      } else {
        diagnostics_.error(later, c.later_line, bytes + " already written by " + earlier);
      }
    }
  }

  Image& image() { return image_; }

 private:
  void put_word(std::uint16_t& address, std::uint16_t word, std::size_t m, std::size_t line) {
    put(address, static_cast<std::uint8_t>(word >> 8), m, line);
    put(address, static_cast<std::uint8_t>(word & 0xFF), m, line);
  }

  // Writes one byte and moves the load address on.
  void put(std::uint16_t& address, std::uint8_t value, std::size_t m, std::size_t line) {
    if (image_.written(address)) {
      note_collision(address, image_.owner(address), image_.line(address), m, line);
      if (allow_overlap_) image_.put(address, value, m, line);
    } else {
      image_.put(address, value, m, line);
    }
    address = static_cast<std::uint16_t>(address + 1);
  }

  void note_collision(std::uint16_t address, std::size_t earlier, std::size_t earlier_line,
                      std::size_t later, std::size_t later_line) {
    if (!collisions_.empty()) {
      Collision& last = collisions_.back();
      if (last.last + 1u == address && last.earlier == earlier && last.later == later) {
        last.last = address;
        return;
      }
    }
    collisions_.push_back({address, address, earlier, earlier_line, later, later_line});
  }

  const std::vector<InputModule>& modules_;
  bool allow_overlap_;
  Diagnostics& diagnostics_;
  Image image_;
  std::vector<Collision> collisions_;
};

}  // namespace

Image load_image(const std::vector<InputModule>& modules,
                 const std::vector<std::vector<std::uint16_t>>& references, bool allow_overlap,
                 Diagnostics& diagnostics) {
  Loader loader(modules, allow_overlap, diagnostics);
  for (std::size_t m = 0; m < modules.size(); ++m) loader.load(m, references[m]);
  loader.report_collisions();
  return std::move(loader.image());
}

}  // namespace kora::link
