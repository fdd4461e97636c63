// The register names both ways: every name the disassembler writes is read back by the
// assembler's rule as the same register, and the names that stand for no register.
#include "isa/operand_syntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace kora {
namespace {

using std::nullopt;

std::string padded(std::string name) {
  name.resize(6, ' ');
  return name;
}

TEST(RegisterNames, WrittenNamesReadBack) {
  for (int n = 0; n < 256; ++n) {
    const auto number = static_cast<std::uint8_t>(n);
    const NamedRegister file = named_register(padded(register_name(number)).c_str());
    EXPECT_EQ(file.kind, NamedRegister::File) << n;
    EXPECT_EQ(file.value, n);
    const NamedRegister peripheral = named_register(padded(peripheral_name(number)).c_str());
    EXPECT_EQ(peripheral.kind, NamedRegister::Peripheral) << n;
    EXPECT_EQ(peripheral.value, 256 + n);
  }
  EXPECT_EQ(register_name(0), "A");
  EXPECT_EQ(register_name(1), "B");
  EXPECT_EQ(register_name(2), "R2");
  EXPECT_EQ(peripheral_name(0), "P0");
  EXPECT_EQ(named_register(padded("R0").c_str()).value, 0);
  EXPECT_EQ(named_register(padded("R1").c_str()).value, 1);
  EXPECT_EQ(named_register(padded(STATUS_NAME).c_str()).kind, NamedRegister::Status);
}

TEST(RegisterNames, OtherNamesNameNoRegister) {
  for (const char* name :
       {"AB", "BA", "R", "P", "RX", "R1A", "R 5", "R32768", "P99999", "STX", "S", "$", "T"}) {
    EXPECT_EQ(named_register(padded(name).c_str()).kind, NamedRegister::None) << name;
  }
}

TEST(RegisterNames, FileRegisterFromATypedName) {
  const std::pair<const char*, std::optional<std::uint8_t>> cases[] = {
      {"a", 0},          {"B", 1},
      {"r7", 7},         {"R255", 255},
      {"R256", nullopt}, {"P4", nullopt},
      {"ST", nullopt},   {"", nullopt},
      {"R 5", nullopt},  {"R12345", nullopt},
      {"R5 ", nullopt},  {"R1234567", nullopt}};
  for (const auto& [name, number] : cases) EXPECT_EQ(file_register(name), number) << name;
}

}  // namespace
}  // namespace kora
