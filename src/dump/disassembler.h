// The code of a module as source lines the assembler accepts: one instruction per line
// with its address and bytes behind it as a comment, and every line assembling back to
// exactly its own bytes; what does not decode that way is written as BYTE or DATA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dump/object_image.h"
#include "objfile/module.h"
#include "platform/platform.h"

namespace kora::dump {

// What the words of a line are written with.
struct Naming {
  const objfile::Module* module = nullptr;  // the external names, by REF number
  std::string base;  // a label at relocatable 0, for relocatable words in absolute segments
};

struct SourceLine {
  std::size_t size = 0;   // bytes of the segment the line stands for
  std::string operation;  // "MOV", "BYTE", "DATA"
  std::string operands;   // "%>1F,R4"
};

// The instruction whose opcode is at the offset, written as the assembler would read it;
// nothing when those bytes are not exactly what the assembler writes for any instruction.
std::optional<SourceLine> decode_instruction(const Segment& segment, std::size_t offset,
                                             const Naming& naming);

// The line for the bytes at the offset: the instruction there, else a DATA line for a
// relocated word, else a BYTE line for one byte.
SourceLine disassemble_line(const Segment& segment, std::size_t offset, const Naming& naming);

// The whole module as a source file, written to out line by line: identifier, references,
// definitions, each segment under its origin, END. Its cost grows with the module's size.
// The external words of the module must name declared references.
void disassemble(const std::string& file_name, const objfile::Module& module, OutputStream& out);

}  // namespace kora::dump
