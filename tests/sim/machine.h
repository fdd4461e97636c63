// A core on the plain board with a program at >F000, the reset vector pointing at it, and
// machine states written as text: "A=7F B=01 R5=3F SP=01 ST=80 P6=F0 M2000=55".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sim/core.h"
#include "sim/peripheral_file.h"

namespace kora::sim::testing {

struct Machine {
  explicit Machine(CoreOptions options = {}) : core(latches, options) {}

  // The program at the address, the reset vector to it, then reset.
  void load(const std::vector<std::uint8_t>& code, std::uint16_t at = 0xF000) {
    for (std::size_t i = 0; i < code.size(); ++i) {
      core.set_byte(static_cast<std::uint16_t>(at + i), code[i]);
    }
    core.set_byte(0xFFFE, static_cast<std::uint8_t>(at >> 8));
    core.set_byte(0xFFFF, static_cast<std::uint8_t>(at));
    core.reset();
  }

  // Applies every "NAME=HEX" of the text.
  void set(const std::string& text) {
    std::istringstream words(text);
    for (std::string word; words >> word;) {
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(0, equals);
      const auto value = static_cast<unsigned>(std::stoul(word.substr(equals + 1), nullptr, 16));
      const auto byte = static_cast<std::uint8_t>(value);
      if (name == "A")
        core.set_reg(0, byte);
      else if (name == "B")
        core.set_reg(1, byte);
      else if (name == "SP")
        core.set_sp(byte);
      else if (name == "ST")
        core.set_st(byte);
      else if (name == "PC")
        core.set_pc(static_cast<std::uint16_t>(value));
      else if (name[0] == 'R')
        core.set_reg(static_cast<std::uint8_t>(std::stoul(name.substr(1))), byte);
      else if (name[0] == 'P')
        latches.write(static_cast<std::uint8_t>(std::stoul(name.substr(1))), byte);
      else if (name[0] == 'M')
        core.set_byte(static_cast<std::uint16_t>(std::stoul(name.substr(1), nullptr, 16)), byte);
      else
        ADD_FAILURE() << "unknown name " << name;
    }
  }

  // The values of the names in the text, written the same way.
  std::string get(const std::string& text) {
    std::istringstream words(text);
    std::string result;
    for (std::string word; words >> word;) {
      const std::string name = word.substr(0, word.find('='));
      unsigned value = 0;
      if (name == "A")
        value = core.reg(0);
      else if (name == "B")
        value = core.reg(1);
      else if (name == "SP")
        value = core.sp();
      else if (name == "ST")
        value = core.st();
      else if (name == "PC")
        value = core.pc();
      else if (name == "IOCNT0")
        value = core.iocnt0();
      else if (name == "IOCNT1")
        value = core.iocnt1();
      else if (name[0] == 'R')
        value = core.reg(static_cast<std::uint8_t>(std::stoul(name.substr(1))));
      else if (name[0] == 'P')
        value = latches.read(static_cast<std::uint8_t>(std::stoul(name.substr(1))));
      else if (name[0] == 'M')
        value = core.byte(static_cast<std::uint16_t>(std::stoul(name.substr(1), nullptr, 16)));
      std::ostringstream hex;
      hex << std::uppercase << std::hex;
      if (name == "PC")
        hex.width(4);
      else
        hex.width(2);
      hex.fill('0');
      hex << value;
      result += (result.empty() ? "" : " ") + name + "=" + hex.str();
    }
    return result;
  }

  LatchFile latches;
  Core core;
};

}  // namespace kora::sim::testing
