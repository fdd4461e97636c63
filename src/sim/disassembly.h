// One instruction in memory as the assembler writes it, for the trace: its length and its
// text, jump targets and addresses named from a symbol file where one names them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sim/symbol_names.h"

namespace kora::sim {

struct Disassembly {
  int length = 1;
  std::string text;  // "MOV  %>3A,B": the mnemonic in five columns, then the operands
};

// bytes: the opcode and the three bytes behind it. An opcode no instruction has is one
// byte, written as BYTE.
Disassembly disassemble(const std::array<std::uint8_t, 4>& bytes, std::uint16_t address,
                        const SymbolNames* names);

}  // namespace kora::sim
