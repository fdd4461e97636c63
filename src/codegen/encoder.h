// The instruction encoder: the eight instruction formats and their operand forms.
#pragma once

#include <cstdint>

namespace kora {

class Assembler;

// Addressing-mode bits of the operand being encoded.
inline constexpr std::uint16_t MODE_REGISTER = 0x01;
inline constexpr std::uint16_t MODE_PERIPHERAL = 0x02;
inline constexpr std::uint16_t MODE_A = 0x04;
inline constexpr std::uint16_t MODE_B = 0x08;
inline constexpr std::uint16_t MODE_IMMEDIATE = 0x10;
inline constexpr std::uint16_t MODE_REGISTER_FORM = 0x20;
// A failed classification sets every class bit, so the operand passes every class test
// and the order of the tests decides its (fixed) encoding.
inline constexpr std::uint16_t MODE_FAILED = 0x0F;

class Encoder {
 public:
  explicit Encoder(Assembler& as) : as_(as) {}

  void encode_instruction();

  void encode_no_operand();
  void encode_single_register();
  void encode_jump();
  void encode_extended();
  void encode_two_operand();
  void encode_movd();
  void encode_peripheral();
  void encode_trap();

  void scan_immediate_prefix();
  void mark_register_form();
  void classify_operand();
  void scan_index_suffix();
  void expect_comma();
  void emit_displacement();

  std::uint16_t operand_mode = 0;
  bool indexed_by_b = false;

 private:
  void fail_operand(std::uint16_t code);
  bool is_stack_status_operand() const;
  void emit(std::uint16_t byte);

  Assembler& as_;
};

}  // namespace kora
