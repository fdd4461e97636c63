// The object readers of the real kora-dump and kora-link programs against inputs without end
// and inputs larger than the memory they may use: a line that never ends is refused at once,
// a file is read record by record, and running out of memory is one line and status 1,
// never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sanitized.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTrailer = ":      BIG       Mar05 97  14:07:09    KORA       VERSION PC 4.0\n";

std::string record(const std::string& fields) {
  unsigned sum = '7';
  for (const char c : fields) sum += static_cast<unsigned char>(c);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned check = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
  std::string text = fields + "7";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(check >> shift) & 0xF];
  return text + "F\n";
}

struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> args;  // the input file comes behind them
  std::string prefix;             // of its messages that concern no one file
};

// Every way the two programs read an object file.
std::vector<Program> readers() {
  return {
      {"check", KORA_DUMP_BINARY, {"--check"}, "kora-dump: "},
      {"dump", KORA_DUMP_BINARY, {}, "kora-dump: "},
      {"disassemble", KORA_DUMP_BINARY, {"--disassemble"}, "kora-dump: "},
      {"link", KORA_LINK_BINARY, {"-o", "out.hex"}, "kora-link: "},
  };
}

class ReaderFaults : public ::testing::Test, public ScratchDirectory {
 protected:
  ProgramRun run(const Program& program, const std::string& input, rlim_t address_space) const {
    std::vector<std::string> args = program.args;
    args.push_back(input);
    ProgramOptions options;
#ifndef KORA_SANITIZED
    options.address_space = address_space;
#else
    static_cast<void>(address_space);  // the sanitizers' shadow memory needs more
#endif
    return run_program(root(), program.path, args, options);
  }

  // A sound object file of about 60 MB: records of fourteen data words each.
  void write_large_object(const std::string& name) const {
    std::ofstream file(path(name), std::ios::binary);
    file << record("K0000BIG     A0000");
    std::string words;
    for (int i = 0; i < 14; ++i) words += "B1234";
    const std::string line = record(words);
    for (std::size_t size = 0; size < (60u << 20); size += line.size()) file << line;
    file << kTrailer;
  }
};

// /dev/zero is one line without end: refused at its first line, in a few pages of memory.
TEST_F(ReaderFaults, EndlessLineIsRefusedAtOnce) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  for (const Program& program : readers()) {
    const ProgramRun r = run(program, "/dev/zero", rlim_t{64} << 20);
    EXPECT_EQ(r.signal, 0) << program.name;
    EXPECT_EQ(r.status, 1) << program.name;
    EXPECT_EQ(r.err,
              "/dev/zero:1: error: line longer than 255 characters, which no object "
              "file has; the rest of the file is not read\n")
        << program.name;
    EXPECT_EQ(r.out, "") << program.name;
    EXPECT_FALSE(exists("out.hex")) << program.name;
  }
}

// A large file is read record by record: a checker that held the whole text and a field
// table sixteen times its size would not fit in 1 GiB; with less memory than the module
// needs, the programs say so in one line and exit with status 1.
TEST_F(ReaderFaults, LargeFileWithinAndBeyondTheMemoryLimit) {
#ifdef KORA_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limits allow";
#endif
  write_large_object("big.mpo");
  const Program check = readers().front();
  const ProgramRun fits = run(check, "big.mpo", rlim_t{1} << 30);
  EXPECT_EQ(fits.signal, 0);
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.err, "");

  for (const Program& program : readers()) {
    const ProgramRun r = run(program, "big.mpo", rlim_t{96} << 20);
    EXPECT_EQ(r.signal, 0) << program.name;
    EXPECT_EQ(r.status, 1) << program.name;
    EXPECT_EQ(r.err, program.prefix + "error: out of memory\n") << program.name;
    EXPECT_EQ(r.out, "") << program.name;
    EXPECT_FALSE(exists("out.hex")) << program.name;
  }
}

// True when the text holds no control character but the line feed, nor DEL.
bool plain(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < ' ' && byte != '\n') || byte == 0x7F) return false;
  }
  return true;
}

// Control characters in a module's identifier, trailer and names, and in a damaged record,
// never reach a terminal from the dump, the map or a message: they are shown as \x1B.
TEST_F(ReaderFaults, ControlCharactersAreShownEscaped) {
  write("esc.asm", " IDT 'A\x1B[2Jb'\n DEF START\nSTART NOP\n");
  ASSERT_EQ(run_program(root(), KORA_BINARY, {"-l", "esc.asm"}).status, 0);
  std::string object = read("esc.mpo");
  write("date.mpo", object.replace(object.find("\n:") + 18, 1, "\x07"));  // the date's month
  write("bad.mpo", record("K0000BAD     50000S\x1BX   ") + record("\x1B[31m") + kTrailer);

  const ProgramRun dump = run_program(root(), KORA_DUMP_BINARY, {"esc.mpo", "date.mpo"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("Module A\\x1B[2JB\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("  identifier  A\\x1B[2Jb\n"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("  assembled   \\x07"), std::string::npos) << dump.out;
  EXPECT_TRUE(plain(dump.out)) << dump.out;

  const ProgramRun link =
      run_program(root(), KORA_LINK_BINARY, {"-o", "out.hex", "--map", "out.map", "esc.mpo"});
  EXPECT_EQ(link.status, 0) << link.err;
  EXPECT_NE(read("out.map").find("  esc.mpo  A\\x1B[2JB  "), std::string::npos) << read("out.map");
  EXPECT_TRUE(plain(read("out.map"))) << read("out.map");

  for (const Program& program : readers()) {
    const ProgramRun r = run(program, "bad.mpo", RLIM_INFINITY);
    EXPECT_EQ(r.status, 1) << program.name;
    EXPECT_EQ(r.err,
              "bad.mpo:1: error: field '5' in column 14 holds 'S\\x1BX', which is no "
              "name an assembly writes\n"
              "bad.mpo:2: error: unknown field tag '\\x1B' in column 1\n")
        << program.name;
    EXPECT_TRUE(plain(r.out)) << program.name;
  }
}

}  // namespace
}  // namespace kora::testing
