// The operand forms of the eight instruction formats, as data: for each form, the operands
// it is written with and how its opcode follows from the mnemonic's code byte; the bytes
// behind the opcode follow from the operands. Within a format the forms stand in the order
// in which the encoder tests the operand modes, so the first form that accepts the modes of
// an instruction's operands is its encoding; a decoder reads the same table backwards.
#pragma once

#include <array>
#include <cstdint>

#include "isa/mnemonics.h"
#include "isa/operand_modes.h"

namespace kora {

// How an operand is written and what it adds to the instruction's bytes.
enum OperandKind : std::uint8_t {
  OPERAND_NONE,
  OPERAND_A,                       // the register A, written A; no byte
  OPERAND_B,                       // the register B, written B; no byte
  OPERAND_STATUS,                  // the status register, written ST; no byte
  OPERAND_REGISTER,                // A, B or R n; the byte n
  OPERAND_ANY_REGISTER,            // A, B, R n or P n; the byte n (of P n, its low 8 bits)
  OPERAND_PERIPHERAL,              // P n; the byte n
  OPERAND_IMMEDIATE,               // %value; one byte
  OPERAND_IMMEDIATE_WORD,          // %value; a 16-bit word, relocated like a DATA word
  OPERAND_INDEXED_IMMEDIATE_WORD,  // %value(B); a 16-bit word
  OPERAND_DIRECT,                  // @address; a 16-bit word
  OPERAND_INDEXED,                 // @address(B); a 16-bit word
  OPERAND_INDIRECT,                // *R n; the byte n
  OPERAND_TRAP_NUMBER,             // 0 to TRAP_NUMBER_LIMIT, carried by the opcode
  OPERAND_TARGET,                  // a jump target; one displacement byte
};

// How a form's opcode follows from the code byte of the mnemonic table.
enum OpcodeRule : std::uint8_t {
  OPCODE_OFFSET,      // the code byte plus the form's opcode
  OPCODE_FIXED,       // the form's opcode itself
  OPCODE_COUNT_DOWN,  // the code byte minus the trap number
};

inline constexpr std::uint16_t TRAP_NUMBER_LIMIT = 23;

// Code bytes of the mnemonics that have forms of their own or take a jump target.
inline constexpr std::uint8_t CODE_MOV = 0x12;
inline constexpr std::uint8_t CODE_BTJO = 0x16;
inline constexpr std::uint8_t CODE_BTJZ = 0x17;
inline constexpr std::uint8_t CODE_MOVP = 0x82;
inline constexpr std::uint8_t CODE_BTJOP = 0x86;
inline constexpr std::uint8_t CODE_BTJZP = 0x87;
inline constexpr std::uint8_t CODE_PUSH = 0xB8;
inline constexpr std::uint8_t CODE_POP = 0xB9;
inline constexpr std::uint8_t CODE_DJNZ = 0xBA;

// The form belongs to every mnemonic of its format.
inline constexpr std::uint16_t EVERY_CODE = 0x100;

struct InstructionForm {
  Format format;
  std::uint16_t only_code;  // EVERY_CODE, or the code byte of the one mnemonic it belongs to
  OpcodeRule rule;
  std::uint8_t opcode;  // the offset or the fixed opcode
  OperandKind first;    // the operand written first (the source), or OPERAND_NONE
  OperandKind second;   // the operand written second (the destination), or OPERAND_NONE
};

// Every form of every format; within a format in the order of the encoder's tests.
inline constexpr auto instruction_forms = [] {
  using enum Format;
  return std::to_array<InstructionForm>({
      // The code byte is the instruction.
      {NoOperand, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_NONE, OPERAND_NONE},
      // One register; PUSH ST and POP ST have opcodes of their own.
      {SingleRegister, CODE_PUSH, OPCODE_FIXED, 0x0E, OPERAND_STATUS, OPERAND_NONE},
      {SingleRegister, CODE_POP, OPCODE_FIXED, 0x08, OPERAND_STATUS, OPERAND_NONE},
      {SingleRegister, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_A, OPERAND_NONE},
      {SingleRegister, EVERY_CODE, OPCODE_OFFSET, 0x10, OPERAND_B, OPERAND_NONE},
      {SingleRegister, EVERY_CODE, OPCODE_OFFSET, 0x20, OPERAND_REGISTER, OPERAND_NONE},
      // A jump target.
      {Jump, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_TARGET, OPERAND_NONE},
      // Extended addressing.
      {Extended, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_DIRECT, OPERAND_NONE},
      {Extended, EVERY_CODE, OPCODE_OFFSET, 0x20, OPERAND_INDEXED, OPERAND_NONE},
      {Extended, EVERY_CODE, OPCODE_OFFSET, 0x10, OPERAND_INDIRECT, OPERAND_NONE},
      // Two operands, by destination A, B, R d (R0 and R1 are A and B).
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x10, OPERAND_IMMEDIATE, OPERAND_A},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x50, OPERAND_B, OPERAND_A},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_REGISTER, OPERAND_A},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x40, OPERAND_IMMEDIATE, OPERAND_B},
      {TwoOperand, CODE_MOV, OPCODE_FIXED, 0xC0, OPERAND_A, OPERAND_B},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x20, OPERAND_REGISTER, OPERAND_B},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x60, OPERAND_IMMEDIATE, OPERAND_REGISTER},
      {TwoOperand, CODE_MOV, OPCODE_FIXED, 0xD0, OPERAND_A, OPERAND_REGISTER},
      {TwoOperand, CODE_MOV, OPCODE_FIXED, 0xD1, OPERAND_B, OPERAND_REGISTER},
      {TwoOperand, EVERY_CODE, OPCODE_OFFSET, 0x30, OPERAND_REGISTER, OPERAND_REGISTER},
      // MOVD, with fixed opcodes.
      {Movd, EVERY_CODE, OPCODE_FIXED, 0x88, OPERAND_IMMEDIATE_WORD, OPERAND_ANY_REGISTER},
      {Movd, EVERY_CODE, OPCODE_FIXED, 0xA8, OPERAND_INDEXED_IMMEDIATE_WORD, OPERAND_ANY_REGISTER},
      {Movd, EVERY_CODE, OPCODE_FIXED, 0x98, OPERAND_REGISTER, OPERAND_ANY_REGISTER},
      // Peripheral registers; only MOVP reads one.
      {Peripheral, CODE_MOVP, OPCODE_FIXED, 0x80, OPERAND_PERIPHERAL, OPERAND_A},
      {Peripheral, CODE_MOVP, OPCODE_FIXED, 0x91, OPERAND_PERIPHERAL, OPERAND_B},
      {Peripheral, EVERY_CODE, OPCODE_OFFSET, 0x20, OPERAND_IMMEDIATE, OPERAND_PERIPHERAL},
      {Peripheral, EVERY_CODE, OPCODE_OFFSET, 0x00, OPERAND_A, OPERAND_PERIPHERAL},
      {Peripheral, EVERY_CODE, OPCODE_OFFSET, 0x10, OPERAND_B, OPERAND_PERIPHERAL},
      // TRAP n is the code byte minus n.
      {Trap, EVERY_CODE, OPCODE_COUNT_DOWN, 0x00, OPERAND_TRAP_NUMBER, OPERAND_NONE},
  });
}();

static_assert(
    [] {
      for (std::size_t i = 1; i < instruction_forms.size(); ++i) {
        if (instruction_forms[i].format < instruction_forms[i - 1].format) return false;
      }
      return true;
    }(),
    "the forms of a format stand together, in the order of the formats");

// The mnemonics whose operands are followed by a jump target.
inline constexpr auto jump_target_mnemonics = [] {
  using enum Format;
  return std::to_array<Instruction>({
      {CODE_DJNZ, SingleRegister},
      {CODE_BTJO, TwoOperand},
      {CODE_BTJZ, TwoOperand},
      {CODE_BTJOP, Peripheral},
      {CODE_BTJZP, Peripheral},
  });
}();

// The modes of which an operand of the kind needs one; 0 for OPERAND_NONE, which takes any.
constexpr std::uint16_t accepted_modes(OperandKind kind) {
  switch (kind) {
    case OPERAND_NONE: return 0;
    case OPERAND_A: return MODE_A;
    case OPERAND_B: return MODE_B;
    case OPERAND_STATUS: return MODE_STATUS;
    case OPERAND_REGISTER: return MODE_REGISTER;
    case OPERAND_ANY_REGISTER: return MODE_REGISTER | MODE_PERIPHERAL;
    case OPERAND_PERIPHERAL: return MODE_PERIPHERAL;
    case OPERAND_IMMEDIATE: return MODE_IMMEDIATE;
    case OPERAND_IMMEDIATE_WORD: return MODE_IMMEDIATE_WORD;
    case OPERAND_INDEXED_IMMEDIATE_WORD: return MODE_INDEXED_IMMEDIATE_WORD;
    case OPERAND_DIRECT: return MODE_DIRECT;
    case OPERAND_INDEXED: return MODE_INDEXED;
    case OPERAND_INDIRECT: return MODE_INDIRECT;
    case OPERAND_TRAP_NUMBER: return MODE_TRAP_NUMBER;
    case OPERAND_TARGET: return MODE_TARGET;
  }
  return 0;
}

// Bytes an operand of the kind adds behind the opcode.
constexpr int operand_bytes(OperandKind kind) {
  switch (kind) {
    case OPERAND_REGISTER:
    case OPERAND_ANY_REGISTER:
    case OPERAND_PERIPHERAL:
    case OPERAND_IMMEDIATE:
    case OPERAND_INDIRECT:
    case OPERAND_TARGET: return 1;
    case OPERAND_IMMEDIATE_WORD:
    case OPERAND_INDEXED_IMMEDIATE_WORD:
    case OPERAND_DIRECT:
    case OPERAND_INDEXED: return 2;
    default: return 0;
  }
}

constexpr bool takes_jump_target(Format format, std::uint8_t code) {
  for (const Instruction& m : jump_target_mnemonics) {
    if (m.format == format && m.code == code) return true;
  }
  return false;
}

constexpr bool form_belongs_to(const InstructionForm& form, Format format, std::uint8_t code) {
  return form.format == format && (form.only_code == EVERY_CODE || form.only_code == code);
}

// Where each format's forms begin, by the format's number: the forms of a format stand
// together.
inline constexpr auto first_form_of_format = [] {
  std::array<std::size_t, kFormatCount + 1> first{};
  for (std::size_t f = 0; f < first.size(); ++f) {
    first[f] = instruction_forms.size();
    for (std::size_t i = instruction_forms.size(); i-- > 0;) {
      if (format_number(instruction_forms[i].format) == f) first[f] = i;
    }
  }
  return first;
}();

// The modes each operand of each form accepts; OPERAND_NONE accepts any.
inline constexpr std::uint16_t ANY_MODES = 0xFFFF;
struct AcceptedModes {
  std::uint16_t first;
  std::uint16_t second;
};
inline constexpr auto form_accepted_modes = [] {
  std::array<AcceptedModes, instruction_forms.size()> modes{};
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const InstructionForm& form = instruction_forms[i];
    modes[i] = {form.first == OPERAND_NONE ? ANY_MODES : accepted_modes(form.first),
                form.second == OPERAND_NONE ? ANY_MODES : accepted_modes(form.second)};
  }
  return modes;
}();

constexpr bool modes_accepted(std::uint16_t accepted, std::uint16_t modes) {
  return accepted == ANY_MODES || (modes & accepted) != 0;
}

// The form that encodes an instruction of the mnemonic (format, code byte) whose operands
// have these modes: the first of its format that accepts both; null when none does.
constexpr const InstructionForm* select_form(Format format, std::uint8_t code,
                                             std::uint16_t first_modes,
                                             std::uint16_t second_modes) {
  for (std::size_t i = first_form_of_format[format_number(format)];
       i < instruction_forms.size() && instruction_forms[i].format == format; ++i) {
    const InstructionForm& form = instruction_forms[i];
    if ((form.only_code == EVERY_CODE || form.only_code == code) &&
        modes_accepted(form_accepted_modes[i].first, first_modes) &&
        modes_accepted(form_accepted_modes[i].second, second_modes)) {
      return &form;
    }
  }
  return nullptr;
}

// The opcode of the form for the mnemonic's code byte (and trap number, for TRAP).
constexpr std::uint8_t form_opcode(const InstructionForm& form, std::uint8_t code,
                                   std::uint8_t trap_number = 0) {
  switch (form.rule) {
    case OPCODE_OFFSET: return static_cast<std::uint8_t>(code + form.opcode);
    case OPCODE_FIXED: return form.opcode;
    case OPCODE_COUNT_DOWN: return static_cast<std::uint8_t>(code - trap_number);
  }
  return form.opcode;
}

// Bytes of an instruction in this form, opcode and jump target included.
constexpr int form_length(const InstructionForm& form, std::uint8_t code) {
  return 1 + operand_bytes(form.first) + operand_bytes(form.second) +
         (takes_jump_target(form.format, code) ? 1 : 0);
}

}  // namespace kora
