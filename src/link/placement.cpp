#include "link/placement.h"

#include <algorithm>

#include "objfile/module_sequence.h"
#include "text/columns.h"
#include "text/hex.h"

namespace kora::link {
namespace {

constexpr std::uint32_t kEnd = 0x10000;  // the first address past the 64 KiB
constexpr std::string_view kImplicitRegion = "*default*";

// The module's file name without its directory.
std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// By its file as given or without its directory, by its identifier, and a module of a file
// of several also by its name in the map ("lib/io.lib(PUTS)" or "io.lib(PUTS)").
bool names(const Placement& placement, const InputModule& input) {
  const bool by_label =
      !input.member.empty() &&
      (placement.module == input.label() ||
       placement.module == objfile::module_label(file_name(input.path), input.module));
  return by_label || placement.module == input.path || placement.module == file_name(input.path) ||
         placement.module == without_padding(input.module.identifier);
}

std::string origin_text(const ArgumentOrigin& origin) {
  return origin.file.empty() ? "the command line" : origin.file + ":" + std::to_string(origin.line);
}

std::string over_end(std::uint32_t end) {
  std::string text = "relocatable section runs past >FFFF (ends at >";
  append_hex(text, end, 5);
  return text + ")";
}

// A section put at an address: others in its region go around it.
struct Fixed {
  std::uint32_t first = 0;
  std::uint32_t end = 0;  // past its last byte
};

class Placer {
 public:
  Placer(std::vector<InputModule>& modules, const Layout& layout, Diagnostics& diagnostics)
      : modules_(modules),
        layout_(layout),
        diagnostics_(diagnostics),
        fixed_(layout.regions.size()),
        next_(layout.regions.size()) {
    for (std::size_t r = 0; r < layout.regions.size(); ++r) next_[r] = layout.regions[r].first;
  }

  // Which module each --place names; false after an error.
  bool assign(const std::vector<Placement>& placements) {
    placement_of_.assign(modules_.size(), nullptr);
    bool sound = true;
    for (const Placement& placement : placements) {
      std::vector<std::size_t> named;
      for (std::size_t m = 0; m < modules_.size(); ++m) {
        if (names(placement, modules_[m])) named.push_back(m);
      }
      const ArgumentOrigin& at = placement.origin;
      if (named.size() != 1) {
        std::string message = "unknown module " + quoted(placement.module) + " in --place";
        if (!named.empty()) {
          message = quoted(placement.module) + " in --place names " + std::to_string(named.size()) +
                    " modules:";
          for (const std::size_t m : named) message += " " + modules_[m].label();
        }
        diagnostics_.error(at.file, at.line, message);
        sound = false;
        continue;
      }
      const Placement*& held = placement_of_[named.front()];
      if (held != nullptr) {
        diagnostics_.error(at.file, at.line,
                           modules_[named.front()].label() + " is placed twice (also by " +
                               origin_text(held->origin) + ")");
        sound = false;
        continue;
      }
      held = &placement;
    }
    return sound;
  }

  // The sections put at an address, first: the others go around them.
  bool place_fixed() {
    for (std::size_t m = 0; m < modules_.size(); ++m) {
      const Placement* placement = placement_of_[m];
      if (placement == nullptr || !placement->address) continue;
      InputModule& input = modules_[m];
      const std::uint32_t first = *placement->address;
      const std::uint32_t end = first + input.module.relocatable_size;
      input.base = *placement->address;
      input.placed_by = PlacedBy::Address;
      if (end > kEnd) {
        diagnostics_.error(input.path, 0, over_end(end));
        return false;
      }
      input.region = region_at(first);
      if (input.region == kNoRegion) {
        if (layout_.implicit) continue;  // without regions any address is memory
        std::string message =
            "relocatable section placed at >" + hex_word(input.base) + ", outside every region";
        diagnostics_.error(input.path, 0, message);
        return false;
      }
      if (!fits(input, end)) return false;
      fixed_[input.region].push_back({first, end});
    }
    return true;
  }

  // The other sections in command-line order, each from where the last one of its region
  // ended, past the sections put at an address.
  void place_in_order() {
    for (std::size_t m = 0; m < modules_.size(); ++m) {
      const Placement* placement = placement_of_[m];
      if (placement != nullptr && placement->address) continue;
      InputModule& input = modules_[m];
      std::size_t r = 0;
      if (placement != nullptr) {
        r = region_named(placement->region);
        input.placed_by = PlacedBy::Region;
      }
      const std::uint32_t size = input.module.relocatable_size;
      std::uint32_t first = next_[r];
      // An empty section takes no room, so nothing is in its way.
      for (bool moved = size != 0; moved;) {
        moved = false;
        for (const Fixed& fixed : fixed_[r]) {
          if (first < fixed.end && fixed.first < first + size) {
            first = fixed.end;
            moved = true;
          }
        }
      }
      input.region = r;
      input.base = static_cast<std::uint16_t>(first);
      if (!fits(input, first + size)) return;
      next_[r] = first + size;
    }
  }

 private:
  std::size_t region_at(std::uint32_t address) const {
    for (std::size_t r = 0; r < layout_.regions.size(); ++r) {
      if (address >= layout_.regions[r].first && address <= layout_.regions[r].last) return r;
    }
    return kNoRegion;
  }

  std::size_t region_named(std::string_view name) const {
    for (std::size_t r = 0; r < layout_.regions.size(); ++r) {
      if (layout_.regions[r].name == name) return r;
    }
    return 0;  // the command line has checked the name
  }

  // A section that ends past its region is an error; an empty one may start right behind
  // it.
  bool fits(const InputModule& input, std::uint32_t end) {
    const Region& region = layout_.regions[input.region];
    const std::uint32_t limit = region.last + 1u;
    if (end <= limit) return true;
    if (layout_.implicit) {
      diagnostics_.error(input.path, 0, over_end(end));
    } else {
      const std::uint32_t over = end - limit;
      diagnostics_.error(region.name + " overflows by " + std::to_string(over) +
                         (over == 1 ? " byte" : " bytes") + " at " + input.label());
    }
    return false;
  }

  std::vector<InputModule>& modules_;
  const Layout& layout_;
  Diagnostics& diagnostics_;
  std::vector<const Placement*> placement_of_;  // by module
  std::vector<std::vector<Fixed>> fixed_;       // by region
  std::vector<std::uint32_t> next_;             // by region: where its next section starts
};

}  // namespace

Layout layout_of(const std::vector<Region>& regions, std::uint16_t base) {
  if (!regions.empty()) return {regions, false};
  return {{Region{std::string(kImplicitRegion), base, 0xFFFF, {}}}, true};
}

void place_modules(std::vector<InputModule>& modules, const Layout& layout,
                   const std::vector<Placement>& placements, Diagnostics& diagnostics) {
  Placer placer(modules, layout, diagnostics);
  if (!placer.assign(placements) || !placer.place_fixed()) return;
  placer.place_in_order();
}

void check_bytes_in_regions(const Image& image, const std::vector<InputModule>& modules,
                            const Layout& layout, Diagnostics& diagnostics) {
  if (layout.implicit) return;
  const auto inside = [&layout](std::uint32_t address) {
    return std::ranges::any_of(layout.regions, [address](const Region& region) {
      return address >= region.first && address <= region.last;
    });
  };
  for (const Image::Range& range : image.ranges()) {
    for (std::uint32_t a = range.first; a <= range.last; ++a) {
      if (inside(a)) continue;
      const std::uint32_t first = a;
      while (a < range.last && !inside(a + 1)) ++a;
      const std::string where = first == a
                                    ? "byte at >" + hex_word(static_cast<std::uint16_t>(a))
                                    : "bytes at >" + hex_word(static_cast<std::uint16_t>(first)) +
                                          "->" + hex_word(static_cast<std::uint16_t>(a));
      diagnostics.error(modules[range.owner].path, image.line(static_cast<std::uint16_t>(first)),
                        where + " outside every region");
    }
  }
}

}  // namespace kora::link
