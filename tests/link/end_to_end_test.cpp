// A program split into modules whose calls and data words cross the modules, assembled,
// linked at two bases and disassembled: every cross-module address is resolved.
#include <gtest/gtest.h>

#include <cstdio>

#include "link_support.h"

namespace kora::link::testing {
namespace {

Files program() {
  return assemble_modules({
      {"main.asm",
       "       IDT  'MAIN'\n"
       "       REF  PUTS,MSG,COUNT\n"
       "       DEF  MAIN\n"
       "MAIN   MOVD %MSG,R2\n"  // 0000 88 hi lo 02
       "       CALL @PUTS\n"    // 0004 8E hi lo
       "       LDA  @COUNT\n"   // 0007 8A hi lo
       "       BR   @MAIN\n"},  // 000A 8C hi lo; size 000D
      {"io.asm",
       "       IDT  'IO'\n"
       "       REF  COUNT\n"
       "       DEF  PUTS\n"
       "PUTS   LDA  @COUNT\n"  // 0000 8A hi lo
       "       INC  A\n"       // 0003 B3
       "       STA  @COUNT\n"  // 0004 8B hi lo
       "       RETS\n"},       // 0007 0A; size 0008
      {"data.asm",
       "       IDT  'DATA'\n"
       "       DEF  MSG,COUNT\n"
       "MSG    TEXT 'HI'\n"         // 0000 48 49
       "COUNT  BYTE 0\n"            // 0002 00
       "       DATA MSG,COUNT\n"},  // 0003 words; size 0007
      {"vec.asm",
       "       IDT  'VECTORS'\n"
       "       REF  MAIN\n"
       "       AORG >FFFE\n"
       "       DATA MAIN\n"},
  });
}

std::string hex4(unsigned value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// The instructions of the program, from the first byte of the image on.
std::string disassemble(const std::string& image, unsigned origin, std::size_t length) {
  struct Op {
    unsigned char code;
    const char* form;  // "@" an address follows, "%R" a 16-bit immediate and a register
  };
  static const Op kOps[] = {{0x88, "MOVD %"}, {0x8E, "CALL @"}, {0x8A, "LDA  @"}, {0x8B, "STA  @"},
                            {0x8C, "BR   @"}, {0xB3, "INC  A"}, {0x0A, "RETS"}};
  std::string text;
  for (std::size_t at = 0; at < length;) {
    const auto code = static_cast<unsigned char>(image[at]);
    const Op* op = nullptr;
    for (const Op& candidate : kOps) {
      if (candidate.code == code) op = &candidate;
    }
    text += hex4(origin + static_cast<unsigned>(at)) + " ";
    if (op == nullptr) {
      text += "?? " + hex4(code) + "\n";
      ++at;
      continue;
    }
    text += op->form;
    const std::string form = op->form;
    if (form.back() == '@' || form.back() == '%') {
      const unsigned word = static_cast<unsigned char>(image[at + 1]) * 256u +
                            static_cast<unsigned char>(image[at + 2]);
      text += hex4(word);
      at += 3;
      if (form.back() == '%')
        text += ",R" + std::to_string(static_cast<unsigned char>(image[at++]));
    } else {
      ++at;
    }
    text += "\n";
  }
  return text;
}

TEST(LinkEndToEnd, EveryCrossModuleAddressIsResolvedAtEitherBase) {
  const Files objects = program();
  for (const unsigned base : {0x0000u, 0x8000u}) {
    SCOPED_TRACE(base);
    const LinkRun run = link(objects, {"--base", "0x" + hex4(base), "-o", "p.bin", "--map", "p.map",
                                       "main.mpo", "io.mpo", "data.mpo", "vec.mpo"});
    ASSERT_EQ(run.status, 0) << run.err;
    // main at base, io at base + 0D, data at base + 15; MSG is data + 0, COUNT data + 2.
    const unsigned main = base, puts = base + 0x0D, msg = base + 0x15, count = base + 0x17;
    const std::string image = run.file("p.bin");
    ASSERT_EQ(image.size(), 0x10000 - base);
    EXPECT_EQ(disassemble(image, base, 0x15),
              hex4(main) + " MOVD %" + hex4(msg) + ",R2\n" +        //
                  hex4(main + 4) + " CALL @" + hex4(puts) + "\n" +  //
                  hex4(main + 7) + " LDA  @" + hex4(count) + "\n" + hex4(main + 0x0A) + " BR   @" +
                  hex4(main) + "\n" +                                //
                  hex4(puts) + " LDA  @" + hex4(count) + "\n" +      //
                  hex4(puts + 3) + " INC  A\n" +                     //
                  hex4(puts + 4) + " STA  @" + hex4(count) + "\n" +  //
                  hex4(puts + 7) + " RETS\n");
    // The data module: 'HI', the counter, then the words MSG and COUNT.
    EXPECT_EQ(spaced_hex(image.substr(0x15, 7)),
              "48 49 00 " + spaced_hex(std::string{
                                static_cast<char>(msg >> 8), static_cast<char>(msg & 0xFF),
                                static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)}));
    // The reset vector in the absolute module points at MAIN.
    EXPECT_EQ(spaced_hex(image.substr(0xFFFE - base)),
              spaced_hex(std::string{static_cast<char>(main >> 8), static_cast<char>(main)}));
    // The gap between the program and the vector is erased memory.
    EXPECT_EQ(image.find_first_not_of('\xFF', 0x1C), 0xFFFE - base);
    const std::string map = run.file("p.map");
    for (const auto& [name, value] : {std::pair<std::string, unsigned>{"COUNT ", count},
                                      {"MAIN  ", main},
                                      {"MSG   ", msg},
                                      {"PUTS  ", puts}}) {
      EXPECT_NE(map.find("  " + name + "  " + hex4(value) + "   DEF rel"), std::string::npos)
          << name << "\n"
          << map;
    }
  }
}

// The board layout the README and the manual show: an option file with a ROM region, the
// reset vector's region, a boot module placed by its identifier and a library of which
// only what the program calls is linked.
TEST(LinkEndToEnd, TheBoardLayoutOfTheManualLinksAsShown) {
  const kora::testing::AssemblyRun assembled = kora::testing::run_kora(
      {{"boot.asm",
        "       IDT  'BOOT'\n       REF  MAIN\n       DEF  BOOT\nBOOT   BR   @MAIN\n"
        "       AORG >FFFE\n       DATA BOOT\n"},
       {"main.asm",
        "       IDT  'MAIN'\n       REF  PUTS\n       DEF  MAIN\n"
        "MAIN   CALL @PUTS\nLOOP   JMP  LOOP\n"},
       {"puts.asm",
        "       IDT  'PUTS'\n       REF  PUTC\n       DEF  PUTS\n"
        "PUTS   CALL @PUTC\n       RETS\n"},
       {"putc.asm", "       IDT  'PUTC'\n       DEF  PUTC\nPUTC   RETS\n"},
       {"getc.asm", "       IDT  'GETC'\n       DEF  GETC\nGETC   RETS\n"}},
      {"--symbols", "boot.asm", "main.asm", "puts.asm", "putc.asm", "getc.asm"});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  MemoryFileSystem files = assembled.files;
  files.files["lib/io.lib"] =
      assembled.file("putc.mpo") + assembled.file("puts.mpo") + assembled.file("getc.mpo");
  files.files["board.lnk"] =
      "# The board: a 4 KiB EPROM at F000 and the reset vector at its top.\n"
      "--region ROM=>F000->FFFD\n"
      "--region VEC=>FFFE->FFFF\n"
      "--place BOOT=>F000        # the boot block first in the ROM\n"
      "--library lib/io.lib      # the serial routines, linked as needed\n"
      "--map rom.map\n";
  const LinkRun run = link_on(
      files, {"@board.lnk", "--symbols", "rom.sym", "-o", "rom.hex", "main.mpo", "boot.mpo"});
  ASSERT_EQ(run.status, 0) << run.err;
  // BR @MAIN, CALL @PUTS, JMP LOOP, CALL @PUTC, RETS, RETS; the vector holds BOOT.
  EXPECT_EQ(run.file("rom.hex"),
            ":0DF000008CF0038EF008E0FE8EF00C0A0A82\n:02FFFE00F00011\n:00000001FF\n");
  const std::string map = run.file("rom.map");
  EXPECT_NE(map.find("Library modules\n"
                     "  Module            Linked for\n"
                     "  lib/io.lib(PUTS)  PUTS\n"
                     "  lib/io.lib(PUTC)  PUTC\n"
                     "\n"
                     "Regions\n"
                     "  Name    Start  End    Used   Free  Used%\n"
                     "  ROM     F000   FFFD     13   4081     0%\n"
                     "  VEC     FFFE   FFFF      2      0   100%\n"
                     "\n"
                     "Placement\n"
                     "  Region  Start  End   By       Module\n"
                     "  ROM     F000   F002  address  boot.mpo\n"
                     "  ROM     F003   F007  order    main.mpo\n"
                     "  ROM     F008   F00B  order    lib/io.lib(PUTS)\n"
                     "  ROM     F00C   F00C  order    lib/io.lib(PUTC)\n"),
            std::string::npos)
      << map;
  EXPECT_EQ(map.find("GETC"), std::string::npos) << map;
  EXPECT_EQ(run.file("rom.sym"),
            "F000 T BOOT\nF003 T MAIN\nF006 t LOOP\nF008 T PUTS\nF00C T PUTC\n");
}

}  // namespace
}  // namespace kora::link::testing
