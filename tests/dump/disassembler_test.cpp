// Decoding single lines: the instruction forms of every format, the encodings the assembler
// never writes, cut instructions and relocated words.
#include "dump/disassembler.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "dump/decode_table.h"

namespace kora::dump {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(hex);
  for (std::string byte; in >> byte;) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
  }
  return bytes;
}

Segment segment_of(const std::string& hex, bool absolute = false, std::uint16_t start = 0x0100) {
  Segment segment;
  segment.absolute = absolute;
  segment.start = start;
  segment.bytes = bytes_of(hex);
  return segment;
}

std::string hex2(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

std::string first_line(const Segment& segment, const Naming& naming) {
  const SourceLine line = disassemble_line(segment, 0, naming);
  return line.operation + " " + line.operands + " /" + std::to_string(line.size);
}

std::string first_line(const Segment& segment) {
  static const objfile::Module module{};
  return first_line(segment, Naming{&module, "$BASE"});
}

struct LineCase {
  const char* bytes;
  const char* line;  // operation, operands and "/size"
};

// Relocatable segment at 0100 (jump targets relative to $).
constexpr LineCase kInstructions[] = {
    // Format 1, and the first of two synonyms names a shared opcode.
    {"00", "NOP  /1"},
    {"B0", "CLRC  /1"},
    {"C1", "TSTB  /1"},
    {"0D", "LDSP  /1"},
    // Format 2.
    {"B3", "INC A /1"},
    {"C3", "INC B /1"},
    {"D3 02", "INC R2 /2"},
    {"0E", "PUSH ST /1"},
    {"08", "POP ST /1"},
    {"B8", "PUSH A /1"},
    {"D9 10", "POP R16 /2"},
    {"BA FE", "DJNZ A,$ /2"},
    {"CA FE", "DJNZ B,$ /2"},
    {"DA 05 FD", "DJNZ R5,$ /3"},
    // Format 3, synonyms included.
    {"E0 FE", "JMP $ /2"},
    {"E3 00", "JC $+>02 /2"},
    {"E2 FE", "JEQ $ /2"},
    {"E7 FE", "JL $ /2"},
    {"E6 FE", "JNE $ /2"},
    {"E0 7F", "JMP $+>81 /2"},
    {"E0 80", "JMP $->7E /2"},
    // Format 4.
    {"8C 12 34", "BR @>1234 /3"},
    {"AC F0 04", "BR @>F004(B) /3"},
    {"9C 05", "BR *R5 /2"},
    {"9E 00", "CALL *R0 /2"},
    {"8A 00 10", "LDA @>0010 /3"},
    {"AB 00 10", "STA @>0010(B) /3"},
    {"9D 07", "CMPA *R7 /2"},
    // Format 5: A and B are R0 and R1 wherever no form of their own exists.
    {"72 1F 04", "MOV %>1F,R4 /3"},
    {"22 FF", "MOV %>FF,A /2"},
    {"52 07", "MOV %>07,B /2"},
    {"12 05", "MOV R5,A /2"},
    {"12 00", "MOV A,A /2"},
    {"32 01", "MOV B,B /2"},
    {"62", "MOV B,A /1"},
    {"C0", "MOV A,B /1"},
    {"D0 05", "MOV A,R5 /2"},
    {"D1 05", "MOV B,R5 /2"},
    {"42 03 05", "MOV R3,R5 /3"},
    {"38 00", "ADD A,B /2"},
    {"68", "ADD B,A /1"},
    {"48 00 05", "ADD A,R5 /3"},
    {"48 01 05", "ADD B,R5 /3"},
    {"7F 80 FF", "DSB %>80,R255 /3"},
    {"26 01 FD", "BTJO %>01,A,$ /3"},
    {"47 03 05 FC", "BTJZ R3,R5,$ /4"},
    {"67 00", "BTJZ B,A,$+>02 /2"},
    // Format 6.
    {"88 12 34 05", "MOVD %>1234,R5 /4"},
    {"A8 12 34 05", "MOVD %>1234(B),R5 /4"},
    {"98 03 05", "MOVD R3,R5 /3"},
    {"98 00 01", "MOVD A,B /3"},
    // Format 7.
    {"80 05", "MOVP P5,A /2"},
    {"91 05", "MOVP P5,B /2"},
    {"82 05", "MOVP A,P5 /2"},
    {"92 05", "MOVP B,P5 /2"},
    {"A2 0F 05", "MOVP %>0F,P5 /3"},
    {"A3 0F 01", "ANDP %>0F,P1 /3"},
    {"93 02", "ANDP B,P2 /2"},
    {"84 FF", "ORP A,P255 /2"},
    {"A6 01 01 FC", "BTJOP %>01,P1,$ /4"},
    {"97 00 FD", "BTJZP B,P0,$ /3"},
    // Format 8.
    {"FF", "TRAP 0 /1"},
    {"F0", "TRAP 15 /1"},
    {"E8", "TRAP 23 /1"},
};

TEST(DisassembleLine, WritesEachFormAsTheAssemblerReadsIt) {
  for (const LineCase& c : kInstructions) {
    EXPECT_EQ(first_line(segment_of(c.bytes)), c.line) << c.bytes;
  }
}

TEST(DisassembleLine, JumpTargetsInAnAbsoluteSegmentAreAddresses) {
  const LineCase cases[] = {
      {"E0 7F", "JMP >0181 /2"},     // 127 bytes past the next instruction
      {"E0 80", "JMP >0082 /2"},     // 128 bytes before it
      {"BA FE", "DJNZ A,>0100 /2"},  // its own address
      {"A6 01 01 10", "BTJOP %>01,P1,>0114 /4"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(first_line(segment_of(c.bytes, true)), c.line) << c.bytes;
  }
  // Across the top of the address space.
  EXPECT_EQ(first_line(segment_of("E0 DE", true, 0x0010)), "JMP >FFF0 /2");
}

// Bytes that decode to an instruction the assembler would write differently, so that the
// line would not assemble back to them.
constexpr LineCase kNeverWritten[] = {
    {"12 01", "BYTE >12 /1"},     // MOV B,A is 62
    {"32 00", "BYTE >32 /1"},     // MOV A,B is C0
    {"42 00 05", "BYTE >42 /1"},  // MOV A,R5 is D0 05
    {"42 01 05", "BYTE >42 /1"},  // MOV B,R5 is D1 05
    {"42 05 00", "BYTE >42 /1"},  // MOV R5,A is 12 05
    {"48 05 01", "BYTE >48 /1"},  // ADD R5,B is 38 05
    {"72 1F 00", "BYTE >72 /1"},  // MOV %>1F,A is 22 1F
    {"72 1F 01", "BYTE >72 /1"},  // MOV %>1F,B is 52 1F
    {"D0 01", "BYTE >D0 /1"},     // MOV A,R1 is MOV A,B: C0
    {"D1 00", "BYTE >D1 /1"},     // MOV B,R0 is MOV B,A: 62
    {"D3 00", "BYTE >D3 /1"},     // INC R0 is B3
    {"D3 01", "BYTE >D3 /1"},     // INC R1 is C3
    {"DA 01 FD", "BYTE >DA /1"},  // DJNZ R1,$ is CA FE
    {"19 01", "BYTE >19 /1"},     // ADC B,A is 69
};

TEST(DisassembleLine, EncodingsTheAssemblerNeverWritesAreBytes) {
  for (const LineCase& c : kNeverWritten) {
    EXPECT_EQ(first_line(segment_of(c.bytes)), c.line) << c.bytes;
  }
}

TEST(DisassembleLine, InstructionsCutByTheEndOfTheSegmentAreBytes) {
  const LineCase cases[] = {
      {"72 1F", "BYTE >72 /1"},
      {"8C 12", "BYTE >8C /1"},
      {"E0", "BYTE >E0 /1"},
      {"A6 01 01", "BYTE >A6 /1"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(first_line(segment_of(c.bytes)), c.line) << c.bytes;
  }
}

TEST(DecodeTable, OnlyOpcodesOfNoFormAreUnknown) {
  // Worked out from the opcode tables: gaps below the format-5 blocks, beside the
  // format-4 and format-7 blocks, and between CLRC and the format-2 block.
  const std::set<int> unknown = {0x02, 0x03, 0x04, 0x0C, 0x0F, 0x10, 0x11, 0x20, 0x21, 0x30,
                                 0x31, 0x40, 0x41, 0x50, 0x51, 0x60, 0x61, 0x70, 0x71, 0x81,
                                 0x89, 0x8F, 0x90, 0x99, 0x9F, 0xA0, 0xA1, 0xA9, 0xAF, 0xB1};
  const DecodeTable& table = DecodeTable::instance();
  for (int opcode = 0; opcode < 256; ++opcode) {
    EXPECT_EQ(table[static_cast<std::uint8_t>(opcode)].mnemonic == nullptr,
              unknown.count(opcode) != 0)
        << std::hex << opcode;
  }
  for (const int opcode : unknown) {
    EXPECT_EQ(first_line(segment_of(hex2(opcode) + " 00 00 00")), "BYTE >" + hex2(opcode) + " /1");
  }
}

TEST(DecodeTable, FormsOfOneMnemonicNameItsCodeByte) {
  const struct {
    const char* name;
    std::uint8_t code;
    std::uint8_t format;
  } mnemonics[] = {{"MOV   ", CODE_MOV, 5},  {"BTJO  ", CODE_BTJO, 5},  {"BTJZ  ", CODE_BTJZ, 5},
                   {"MOVP  ", CODE_MOVP, 7}, {"BTJOP ", CODE_BTJOP, 7}, {"BTJZP ", CODE_BTJZP, 7},
                   {"PUSH  ", CODE_PUSH, 2}, {"POP   ", CODE_POP, 2},   {"DJNZ  ", CODE_DJNZ, 2}};
  for (const auto& m : mnemonics) {
    const Instruction* found = lookup_mnemonic(m.name);
    ASSERT_NE(found, nullptr) << m.name;
    EXPECT_EQ(found->code, m.code) << m.name;
    EXPECT_EQ(format_number(found->format), m.format) << m.name;
  }
}

struct RelocatedCase {
  const char* bytes;
  bool absolute;
  std::size_t word_offset;
  bool external;
  const char* lines;  // every line of the segment, "|" after each
};

// Segments at 0100 with one relocated word; the external is REF 0, PRINT.
constexpr RelocatedCase kRelocated[] = {
    // Relocatable words relative to $, the address of the line.
    {"8C 01 23", false, 1, false, "BR @$+>23 /3|"},
    {"8E 00 F0", false, 1, false, "CALL @$->10 /3|"},
    {"AC 01 00", false, 1, false, "BR @$(B) /3|"},
    {"88 12 34 05", false, 1, false, "MOVD %$+>1134,R5 /4|"},
    {"01 23", false, 0, false, "DATA $+>23 /2|"},
    // In an absolute segment, relative to a label at relocatable 0.
    {"8C 00 10", true, 1, false, "BR @$BASE+>10 /3|"},
    {"00 00", true, 0, false, "DATA $BASE /2|"},
    // External words by name, with the offset the field carries.
    {"8E 00 02", false, 1, true, "CALL @PRINT+>02 /3|"},
    {"A8 00 00 05", true, 1, true, "MOVD %PRINT(B),R5 /4|"},
    {"8C FF FF", false, 1, true, "BR @PRINT->01 /3|"},
    {"01 00", false, 0, true, "DATA PRINT+>0100 /2|"},
    // A relocated word where the instruction has no word: bytes, then the word as DATA.
    {"72 1F 04", false, 1, false, "BYTE >72 /1|DATA $+>1E03 /2|"},
    {"22 1F 00", false, 1, false, "BYTE >22 /1|DATA $+>1DFF /2|"},
    {"8C 12 34 56", false, 2, false, "BYTE >8C /1|BYTE >12 /1|DATA $+>3354 /2|"},
};

TEST(DisassembleLine, RelocatedWordsOnlyStandWhereTheFormHasAWord) {
  objfile::Module module;
  module.references = {"PRINT"};
  const Naming naming{&module, "$BASE"};
  for (const RelocatedCase& c : kRelocated) {
    Segment segment = segment_of(c.bytes, c.absolute);
    RelocatedWord word;
    word.offset = c.word_offset;
    word.external = c.external;
    word.value = static_cast<std::uint16_t>(segment.bytes[c.word_offset] << 8 |
                                            segment.bytes[c.word_offset + 1]);
    segment.words.push_back(word);
    std::string lines;
    for (std::size_t offset = 0; offset < segment.bytes.size();) {
      const SourceLine line = disassemble_line(segment, offset, naming);
      lines += line.operation + " " + line.operands + " /" + std::to_string(line.size) + "|";
      offset += line.size;
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

}  // namespace
}  // namespace kora::dump
