// Faults from outside and hostile input, run on the real kora program in a temporary
// directory: files it may not read, a second source that fails after a first one was
// finished, huge sources and lines, very many symbols, code beyond 64 KiB and expressions
// nested far too deeply. Outputs that cannot be written are in write_faults_test, in-process
// and on the real program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/assembly_run.h"
#include "support/program_run.h"
#include "support/sanitized.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPageHeader =
    "NO$IDT  "
    "    VORTAN8 Assembler PC 4.0               "
    "Wed Mar 05 14:07:09 1997\n" +
    std::string(60, ' ') + "    PAGE 0001\n\n";

using Result = ProgramRun;

enum class User { Caller, Unprivileged };

class Faults : public ::testing::Test, public ScratchDirectory {
 public:
  // Writes a file of count copies of block without holding it in memory, so that the test
  // process stays small while it forks the program whose memory is measured.
  void write_repeated(const std::string& name, const std::string& head, const std::string& block,
                      std::size_t count, const std::string& tail) const {
    std::ofstream file(path(name), std::ios::binary);
    file << head;
    for (std::size_t i = 0; i < count; ++i) file << block;
    file << tail;
  }

  // True when a file without read permission cannot be read by the identity the
  // permission tests run as, and that identity can run the program.
  bool permissions_enforced() const { return testing::permissions_enforced(*this, KORA_BINARY); }

  // Runs kora in the directory with a fixed time stamp, as an unprivileged user if asked.
  Result run(const std::vector<std::string>& args, User user = User::Caller) const {
    Identity who;
    if (user == User::Unprivileged && !unprivileged_identity(who)) return {};
    ProgramOptions options;
    if (user == User::Unprivileged) options.in_child = [who] { return become(who); };
    return run_program(root(), KORA_BINARY, args, options);
  }
};

// The record contents of an object file, one after the other: every record line without
// its checksum field and end mark. The trailer line is left out.
std::string record_contents(const std::string& object_file) {
  std::string fields;
  std::istringstream lines(object_file);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.front() == ':') continue;
    if (line.size() >= 6) fields += line.substr(0, line.size() - 6);
  }
  return fields;
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A listing line without line numbers: address, the byte slots, the source text.
std::string row(const std::string& address, const std::vector<std::string>& bytes,
                const std::string& source) {
  std::string line = " " + address + " ";
  for (std::size_t slot = 0; slot < 4; ++slot)
    line += slot < bytes.size() ? bytes[slot] + " " : "   ";
  return line + source;
}

// The listing lines that show an address: " XXXX " followed by the byte columns.
std::vector<std::string> addressed_lines(const std::string& listing) {
  std::vector<std::string> rows;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() >= 6 && line[0] == ' ' && line[5] == ' ' &&
        std::all_of(line.begin() + 1, line.begin() + 5,
                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); })) {
      rows.push_back(line);
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------------------
// Permissions. We may run as root, which reads and writes whatever the permission bits
// say; these runs then drop to the unprivileged user nobody.

class Permissions : public Faults {
 protected:
  void SetUp() override {
    Faults::SetUp();
    if (!permissions_enforced())
      GTEST_SKIP() << "cannot run the program without the right to ignore permissions";
  }
};

TEST_F(Permissions, UnreadableSource) {
  write("t.asm", " BYTE 1\n");
  fs::permissions(path("t.asm"), fs::perms::owner_write);
  for (const char* argument : {"t", "t.asm"}) {
    const Result r = run({argument}, User::Unprivileged);
    EXPECT_EQ(r.status, 1) << argument;
    EXPECT_EQ(r.out, "") << argument;
    EXPECT_EQ(r.err, kBanner + "KORA: Fatal error, can't open: t.asm\n" + kAbnormal) << argument;
    // The source is opened before the outputs: nothing is created.
    EXPECT_EQ(files_in(), std::vector<std::string>{"t.asm"}) << argument;
  }
}

TEST_F(Permissions, UnreadableCopyFile) {
  write("t.asm", " BYTE 1\n COPY inc\n");
  write("inc", " BYTE 2\n");
  fs::permissions(path("inc"), fs::perms::owner_write);
  const Result r = run({"t"}, User::Unprivileged);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "t.asm\nFile: INC\n" + kAbnormal);
  EXPECT_EQ(r.out, " *********  Error in opening copy file\n");
}

// ---------------------------------------------------------------------------------------
// A run of two sources whose second one fails: the first one's outputs were finished
// before the second began and stay exactly as a run of the first alone leaves them.

std::string first_source() {
  std::string source =
      " IDT 'FIRST'\n"
      " DEF START,TABLE\n"
      "START MOV %>1F,R4\n"
      " DATA GHOST\n";
  // Enough lines for two listing pages and several object records.
  for (int i = 0; i < 70; ++i)
    source += "TAB" + std::to_string(100 + i) + " DATA " + std::to_string(i) + ",START\n";
  source += "TABLE BYTE 1,2,3\n";
  return source;
}

TEST_F(Faults, SecondSourceFailsAfterTheFirstIsComplete) {
  struct Case {
    const char* name;
    std::function<void(Faults&)> prepare;
    std::string err;  // standard error behind the first source's lines
    std::string out;
  };
  const bool full = fs::exists("/dev/full");
  const std::vector<Case> cases = {
      {"missing source", [](Faults&) {}, "KORA: Fatal error, can't open: b.asm\n" + kAbnormal, ""},
      {"source is a directory", [](Faults& f) { fs::create_directory(f.path("b.asm")); },
       "KORA: Fatal error, can't open: b.asm\n" + kAbnormal, ""},
      {"missing COPY file", [](Faults& f) { f.write("b.asm", " BYTE 1\n COPY nope\n"); },
       "b.asm\nFile: NOPE\n" + kAbnormal, " *********  Error in opening copy file\n"},
      {"COPY file is a directory",
       [](Faults& f) {
         f.write("b.asm", " BYTE 1\n COPY sub\n");
         fs::create_directory(f.path("sub"));
       },
       "b.asm\nFile: SUB\n" + kAbnormal, " *********  Error in opening copy file\n"},
      {"nested COPY files",
       [](Faults& f) {
         f.write("b.asm", " COPY inc\n");
         f.write("inc", " BYTE 1\n COPY inc\n");
       },
       "b.asm\n" + kAbnormal, " *********  Nested copy files\n"},
      {"listing cannot be opened",
       [](Faults& f) {
         f.write("b.asm", " BYTE 1\n");
         fs::create_directory(f.path("b.lst"));
       },
       "KORA: Fatal error, can't open: b.lst\n" + kAbnormal, ""},
      {"output file is the source",
       [](Faults& f) {
         f.write("b.asm", " BYTE 1\n");
         fs::create_symlink("b.asm", f.path("b.mpo"));
       },
       "KORA: Fatal error, output file is the source: b.mpo\n" + kAbnormal, ""},
  };
  std::vector<Case> device_cases;
  if (full) {
    device_cases = {
        {"object file on a full device",
         [](Faults& f) {
           f.write("b.asm", " BYTE 1,2,3\n");
           fs::create_symlink("/dev/full", f.path("b.mpo"));
         },
         "b.asm\n" + kAbnormal, " *********  Error writing to object file\n"},
        {"listing on a full device",
         [](Faults& f) {
           f.write("b.asm", " BYTE 1,2,3\n");
           fs::create_symlink("/dev/full", f.path("b.lst"));
         },
         "b.asm\n" + kClean + kAbnormal, " *********  Error writing to list file\n"},
    };
  }

  write("a.asm", first_source());
  const Result alone = run({"-x", "a"});
  ASSERT_EQ(alone.status, 1);  // GHOST is undefined
  ASSERT_EQ(alone.err, kBanner + "a.asm\nAssembly complete 1 Errors 0 Warnings\n");
  const std::string object = read("a.mpo");
  const std::string listing = read("a.lst");
  ASSERT_EQ(check_object_file(object), std::vector<std::string>{});
  ASSERT_GT(std::count(object.begin(), object.end(), '\n'), 3);
  ASSERT_NE(listing.find("\fFIRST"), std::string::npos);  // a second page
  ASSERT_NE(listing.find("\nUndefined symbols:\nGHOST \n"), std::string::npos);

  std::vector<Case> all = cases;
  all.insert(all.end(), device_cases.begin(), device_cases.end());
  for (const Case& c : all) {
    for (const std::string& name : files_in()) {
      if (name != "a.asm") fs::remove_all(path(name));
    }
    c.prepare(*this);
    const Result r = run({"-x", "a", "b"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, alone.err + c.err) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_TRUE(read("a.mpo") == object) << c.name;
    EXPECT_TRUE(read("a.lst") == listing) << c.name;
  }
}

// ---------------------------------------------------------------------------------------
// Memory stays bounded: a source is read line by line and the outputs are written as
// they are made, so neither a long source nor a long line is held more than once.

class Memory : public Faults {
 protected:
  // A run over the source with both outputs written to /dev/null.
  Result run_to_null(const std::string& base) const {
    fs::create_symlink("/dev/null", path(base + ".mpo"));
    fs::create_symlink("/dev/null", path(base + ".lst"));
    return run({base});
  }

  void SetUp() override {
    if (!fs::exists("/dev/null")) GTEST_SKIP() << "no /dev/null";
    Faults::SetUp();
#ifdef KORA_SANITIZED
    // Memory the allocator keeps back after a release is part of a run's peak; with the
    // sanitizers that hold-back is their quarantine, which has nothing to do with the
    // program's needs, so it is kept small here.
    const char* options = std::getenv("ASAN_OPTIONS");
    saved_options_ = options != nullptr ? options : "";
    had_options_ = options != nullptr;
    const std::string limited = saved_options_ + (saved_options_.empty() ? "" : ":") +
                                "quarantine_size_mb=4:thread_local_quarantine_size_kb=256";
    ::setenv("ASAN_OPTIONS", limited.c_str(), 1);
#endif
  }
  void TearDown() override {
#ifdef KORA_SANITIZED
    if (had_options_) {
      ::setenv("ASAN_OPTIONS", saved_options_.c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
#endif
    Faults::TearDown();
  }

  // The peak of a run over a one-line source, to measure others against.
  long baseline_kib() {
    write("base.asm", " BYTE 1\n");
    const Result r = run_to_null("base");
    EXPECT_EQ(r.status, 0);
    return r.max_rss_kib;
  }

#ifdef KORA_SANITIZED
 private:
  std::string saved_options_;
  bool had_options_ = false;
#endif
};

TEST_F(Memory, FiftyMegabyteSource) {
  const long base = baseline_kib();
  // Every kind of line the assembler meets most: comments, instructions, data, text,
  // labels referred to (no new symbol, so the table does not grow).
  const std::string block =
      "* a comment line of some length, as sources have them ................\n"
      "       MOV  %>1F,R4          load the count\n"
      "       DATA >1234,LOOP,$\n"
      "       BYTE 1,2,3,>FF\n"
      "       TEXT 'HELLO, WORLD'\n"
      "       JMP  $\n"
      "\n";
  const std::size_t size = 50u << 20;
  const std::size_t count = size / block.size() + 1;
  write_repeated("big.asm", "LOOP   EQU  >100\n", block, count, " END\n");
  const Result r = run_to_null("big");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err, kBanner + "big.asm\n" + kClean);
  // Well below the size of the source: it is never held whole. Pass 1 keeps a few bytes of
  // notes a statement for pass 2, at most 12 on lines like these.
  const auto lines = count * static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
  EXPECT_LT(r.max_rss_kib - base, static_cast<long>(size / 1024 / 8 + lines * 12 / 1024))
      << "peak " << r.max_rss_kib << " KiB, a one-line source " << base << " KiB";
}

TEST_F(Memory, TenMegabyteLine) {
  struct Case {
    const char* name;
    std::string head;
    std::string unit;
    std::string tail;
    std::string summary;
  };
  const std::size_t size = 10u << 20;
  const Case cases[] = {
      {"comment", "*", "x", "\n", kClean},
      {"label", "L", "ABCDEFGHIJ", " BYTE 1\n", "Assembly complete 0 Errors 1 Warnings\n"},
      {"bytes", " BYTE ", "1,", "1\n", kClean},
      {"operator chain", " DATA ", "1+", "1\n", kClean},
      {"text", " TEXT '", "abcdefghij", "'\n", kClean},
  };
  const long base = baseline_kib();
  for (const Case& c : cases) {
    write_repeated("line.asm", c.head, c.unit, size / c.unit.size(), c.tail);
    const Result r = run_to_null("line");
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.signal, 0) << c.name;
    EXPECT_EQ(r.err, kBanner + "line.asm\n" + c.summary) << c.name;
    // The line is held once, with room to grow into while it is read.
    EXPECT_LT(r.max_rss_kib - base, static_cast<long>(4 * size / 1024))
        << c.name << ": peak " << r.max_rss_kib << " KiB, a one-line source " << base << " KiB";
    fs::remove(path("line.mpo"));
    fs::remove(path("line.lst"));
  }
}

// ---------------------------------------------------------------------------------------
// 200,000 distinct symbols, met in sorted order, make the symbol tree one chain 200,000
// deep. The first 32,000 label a data word each (64,000 bytes of code), the rest are
// EQU constants; all are declared by DEF.

std::string symbol_name(int i) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%05d", 'A' + i / 100000, i % 100000);
  return text;
}

TEST_F(Faults, TwoHundredThousandSymbolsInSortedOrder) {
  constexpr int kSymbols = 200000;
  constexpr int kWords = 32000;
  auto value_of = [](int i) { return i < kWords ? 2 * i : i % 50000; };
  {
    std::ofstream file(path("syms.asm"), std::ios::binary);
    for (int i = 0; i < kSymbols; ++i) {
      file << symbol_name(i) << (i < kWords ? " DATA " : " EQU ") << (i < kWords ? i : value_of(i))
           << '\n';
    }
    for (int i = 0; i < kSymbols; i += 10) {
      file << " DEF ";
      for (int k = i; k < i + 10; ++k) file << (k == i ? "" : ",") << symbol_name(k);
      file << '\n';
    }
  }
  const Result r = run({"-x", "syms"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "syms.asm\n" + kClean);
  const std::string object = read("syms.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});

  // The header holds the size of the code, then the definitions as the two walks of a
  // chain give them: a node's depth is its index, so the first walk defines the odd
  // indexes and the second the even ones, each from the greatest name down.
  std::string expected = "K" + hex4(2 * kWords) + "NO$IDT  ";
  for (int parity : {1, 0}) {
    for (int i = kSymbols - 2 + parity; i >= 0; i -= 2) {
      expected +=
          (i < kWords ? "5" : "6") + hex4(static_cast<unsigned>(value_of(i))) + symbol_name(i);
    }
  }
  expected += "A0000";
  for (int i = 0; i < kWords; ++i) expected += "B" + hex4(static_cast<unsigned>(i));
  EXPECT_TRUE(record_contents(object) == expected)
      << "object file differs from the expected fields";

  // The map names every symbol once, from the greatest down, with its value.
  const std::string listing = read("syms.lst");
  std::istringstream lines(listing.substr(listing.find("Label      Value   Defn    References")));
  std::string line;
  int next = kSymbols - 1;
  int mismatches = 0;
  while (std::getline(lines, line)) {
    if (line.size() < 17 || (line[0] != 'A' && line[0] != 'B')) continue;
    const std::string want = symbol_name(next) + "     " +
                             hex4(static_cast<unsigned>(value_of(next))) +
                             (next < kWords ? "'" : " ");
    if (line.substr(0, 16) != want && ++mismatches <= 5) ADD_FAILURE() << line << " / " << want;
    --next;
  }
  EXPECT_EQ(next, -1);
  EXPECT_EQ(mismatches, 0);
}

// ---------------------------------------------------------------------------------------
// 65,536 bytes of code and more: the location counter wraps modulo 65536.

TEST_F(Faults, LocationCounterWrapsInTheAbsoluteSection) {
  write("wrap.asm",
        " AORG >FFFE\n"
        " DATA >1122,>3344\n"
        "HERE BYTE 5\n"
        " DATA HERE\n"
        " AORG >FFF0\n"
        " BSS >20\n"
        "THERE BYTE 6\n"
        " DATA THERE\n");
  const Result r = run({"wrap"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "wrap.asm\n" + kClean);
  const std::string object = read("wrap.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  EXPECT_EQ(record_contents(object), "K0000NO$IDT  9FFFEB1122B3344*05B00029FFF090010*06B0010");
  EXPECT_EQ(read("wrap.lst"),
            kPageHeader + row("FFFE", {}, " AORG >FFFE") + "\n" +
                row("FFFE", {"11", "22", "33", "44"}, " DATA >1122,>3344") + "\n" +
                row("0002", {"05"}, "HERE BYTE 5") + "\n" +
                row("0003", {"00", "02"}, " DATA HERE") + "\n" + row("FFF0", {}, " AORG >FFF0") +
                "\n" + row("FFF0", {}, " BSS >20") + "\n" + row("0010", {"06"}, "THERE BYTE 6") +
                "\n" + row("0011", {"00", "10"}, " DATA THERE") + "\n\n" + kClean);
}

// One statement of 32,769 words, 65,538 bytes, from relocatable address 0: its last word
// lands at 0000 again. The program size in the header is the final location, wrapped.
TEST_F(Faults, OneStatementBeyondSixtyFourKilobytes) {
  constexpr unsigned kWords = 32769;
  std::string data = " DATA 0";
  for (unsigned i = 1; i < kWords; ++i) data += "," + std::to_string(i);
  write("big.asm", data + "\nNEXT BYTE 9\n DATA NEXT\n");
  const Result r = run({"big"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + "big.asm\n" + kClean);
  const std::string object = read("big.mpo");
  EXPECT_EQ(check_object_file(object), std::vector<std::string>{});
  std::string expected = "K0005NO$IDT  A0000";
  for (unsigned i = 0; i < kWords; ++i) expected += "B" + hex4(i);
  expected += "*09C0002";
  EXPECT_TRUE(record_contents(object) == expected)
      << "object file differs from the expected fields";

  std::vector<std::string> expected_rows = {
      row("0000", {"00", "00", "00", "01"}, data.substr(0, 61))};
  for (unsigned word = 2; word + 1 < kWords; word += 2) {
    const std::string high = hex4(word).substr(0, 2);
    const std::string low = hex4(word).substr(2);
    const std::string next_low = hex4(word + 1).substr(2);
    expected_rows.push_back(
        row(hex4(2 * word), {high, low, hex4(word + 1).substr(0, 2), next_low}, ""));
  }
  expected_rows.push_back(row("0000", {"80", "00"}, ""));
  expected_rows.push_back(row("0002", {"09"}, "NEXT BYTE 9"));
  expected_rows.push_back(row("0003", {"00", "02"}, " DATA NEXT"));
  const std::vector<std::string> rows = addressed_lines(read("big.lst"));
  EXPECT_EQ(rows.size(), expected_rows.size());
  EXPECT_TRUE(rows == expected_rows) << "listing differs from the expected lines";
}

// ---------------------------------------------------------------------------------------
// An expression nested a million parentheses deep is evaluated like any other, or, when its
// parentheses are not closed, is an error in its line; never the end of the program.
TEST_F(Faults, ExpressionNestedAMillionDeep) {
  struct Case {
    const char* name;
    std::string head;
    std::string unit;
    std::string middle;
    std::string closing;
    std::string code;  // "" for the unclosed case, whose line is an error
  };
  const std::size_t depth = 1000000;
  const Case cases[] = {
      {"unclosed", " DATA ", "(", "", "", ""},
      {"closed", " DATA ", "(", "1", ")", "00 01 01"},
      {"negated", " DATA ", "-(", "1", ")", "00 01 01"},
      {"immediate operand", " MOV %", "(", "1", ")", "72 01 04 01"},
  };
  for (const Case& c : cases) {
    std::string line = c.head;
    for (std::size_t i = 0; i < depth; ++i) line += c.unit;
    line += c.middle;
    for (std::size_t i = 0; i < depth && !c.closing.empty(); ++i) line += c.closing;
    if (c.head == " MOV %") line += ",R4";
    write("deep.asm", line + "\n BYTE 1\n");
    const Result r = run({"deep"});
    EXPECT_EQ(r.signal, 0) << c.name;
    EXPECT_EQ(r.err.substr(0, kBanner.size() + 9), kBanner + "deep.asm\n") << c.name;
    if (!c.code.empty()) {
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_EQ(r.err, kBanner + "deep.asm\n" + kClean) << c.name;
      EXPECT_EQ(object_code(read("deep.mpo")), c.code) << c.name;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err.find("Assembly complete 0 Errors"), std::string::npos) << c.name;
    EXPECT_NE(r.err.find("Assembly complete "), std::string::npos) << c.name;
    const std::string listing = read("deep.lst");
    EXPECT_NE(listing.find("\n *********  "), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace kora::testing
