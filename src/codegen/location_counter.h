// The location counter: where the next code byte goes, in which section, how far each
// section has got, and the location at the start of the statement, which $ stands for.
#pragma once

#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class LocationCounter {
 public:
  // Location 0 in the relocatable section, with no high-water marks.
  void start_pass() {
    location_counter_ = 0;
    section_attr_ = ATTR_DEFINED;
    relocatable_high_water_ = 0;
    absolute_high_water_ = 0;
  }

  std::uint16_t value() const { return location_counter_; }
  // The attributes of a location in the current section: defined, and absolute or not.
  std::uint16_t section_attr() const { return section_attr_; }
  bool in_absolute_section() const { return (section_attr_ & ATTR_ABSOLUTE) != 0; }
  // The location with the section's attributes, as a label takes it.
  LabelValue here() const { return {location_counter_, section_attr_}; }

  // By the bytes just emitted, modulo 65536.
  void advance(std::uint16_t bytes) {
    location_counter_ = static_cast<std::uint16_t>(location_counter_ + bytes);
  }
  void move_to(std::uint16_t location) { location_counter_ = location; }
  void enter_absolute_section() { section_attr_ |= ATTR_ABSOLUTE; }
  void enter_relocatable_section() { section_attr_ &= static_cast<std::uint16_t>(~ATTR_ABSOLUTE); }

  // Raises the current section's high-water mark to the location counter.
  void update_high_water() {
    std::uint16_t& mark = in_absolute_section() ? absolute_high_water_ : relocatable_high_water_;
    if (location_counter_ > mark) mark = location_counter_;
  }
  std::uint16_t absolute_high_water() const { return absolute_high_water_; }
  std::uint16_t relocatable_high_water() const { return relocatable_high_water_; }
  // The highest relocatable location, the location counter included when the pass is in
  // the relocatable section: after pass 1, the program's size.
  std::uint16_t relocatable_size() const {
    if (!in_absolute_section() && location_counter_ > relocatable_high_water_) {
      return location_counter_;
    }
    return relocatable_high_water_;
  }

  // A statement starts at the location counter; $ stands for that location.
  void start_statement() {
    line_start_location_ = location_counter_;
    dollar_follows_counter_ = false;
  }
  // From here on in the statement $ is the location reached so far, as in a directive.
  void let_dollar_follow_counter() { dollar_follows_counter_ = true; }
  std::uint16_t line_start_location() const { return line_start_location_; }
  // The value of $: the location at the start of the line in the label field and in an
  // instruction, the location reached so far in a directive.
  std::uint16_t dollar() const {
    return dollar_follows_counter_ ? location_counter_ : line_start_location_;
  }

 private:
  std::uint16_t location_counter_ = 0;
  std::uint16_t section_attr_ = ATTR_DEFINED;
  std::uint16_t relocatable_high_water_ = 0;
  std::uint16_t absolute_high_water_ = 0;
  std::uint16_t line_start_location_ = 0;
  bool dollar_follows_counter_ = false;
};

}  // namespace kora
