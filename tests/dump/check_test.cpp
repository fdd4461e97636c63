// Check mode: sound object files pass in silence; every damaged record is reported with its
// line, one line per problem, and the exit status is 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "dump_run.h"
#include "objfile/module.h"
#include "objfile/module_sequence.h"
#include "support/assembly_run.h"

namespace kora::testing {
namespace {

constexpr const char* kTrailer =
    ":      TEST      Mar05 97  14:07:09    KORA       VERSION PC 4.0\n";

// A record line: the fields, then 7, the two's complement of the sum of their character
// codes and the 7, and F.
std::string record(const std::string& fields) {
  unsigned sum = '7';
  for (const char c : fields) sum += static_cast<unsigned char>(c);
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
  return fields + "7" + digits + "F\n";
}

std::string fields(const std::string& field, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += field;
  return text;
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KORA_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The module fixture's object file: three records and the trailer.
std::string module_object() { return assemble(fixture("module.asm"), {"-l"}).file("t.mpo"); }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(Check, RecordHelperAgreesWithTheEmptyModule) {
  EXPECT_EQ(record("K0000NO$IDT  "), "K0000NO$IDT  7FCDCF\n");
}

TEST(Check, SoundFilesPassInSilence) {
  const std::string module = module_object();
  const std::string crlf = [&] {
    std::string text;
    for (const char c : module) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
  }();
  const std::map<std::string, std::string> files = {
      {"module.mpo", module},
      {"crlf.mpo", crlf},
      {"empty.mpo", assemble("").file("t.mpo")},
      // Fourteen B fields and a flushed byte: 73 characters before the checksum.
      {"full.mpo", record("K0000TEST    A0000") + record(fields("B0000", 14) + "*00") + kTrailer},
  };
  const DumpRun run =
      run_dump(files, {"--check", "module.mpo", "crlf.mpo", "empty.mpo", "full.mpo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

struct DamageCase {
  const char* what;
  std::string text;
  const char* messages;
};

TEST(Check, DamagedRecordsAreReportedWithTheirLines) {
  const std::string module = module_object();
  const std::size_t second = module.find('\n') + 1;
  const std::size_t third = module.find('\n', second) + 1;
  const std::string first_line = module.substr(0, second);
  const std::string second_line = module.substr(second, third - second);
  const std::string rest = module.substr(third);
  const DamageCase cases[] = {
      {"a data digit changed", replaced(module, "B721F", "B731F"),
       "t.mpo:2: error: checksum mismatch\n"},
      {"a checksum digit changed", replaced(module, "7F058F", "7F059F"),
       "t.mpo:1: error: checksum mismatch\n"},
      {"a record cut inside a field", first_line + "A0000B721FB0\n" + rest,
       "t.mpo:2: error: field 'B' cut short in column 11\n"},
      {"a record cut between fields", first_line + "A0000B721F\n" + rest,
       "t.mpo:2: error: record without a checksum\n"},
      {"the file cut inside a record", first_line + second_line.substr(0, 29),
       "t.mpo:2: error: field 'C' cut short in column 28\n"
       "t.mpo: error: the file ends without a trailer line\n"},
      {"the end mark missing", replaced(module, "7F058F\n", "7F058\n"),
       "t.mpo:1: error: no end mark directly after the checksum\n"},
      {"a lower-case tag", replaced(module, "B721F", "b721F"),
       "t.mpo:2: error: unknown field tag 'b' in column 6\n"},
      {"a lower-case digit", replaced(module, "B721F", "B721f"),
       "t.mpo:2: error: field 'B' in column 6 has a character that is not an "
       "upper-case hex digit\n"},
      {"a record one character too long",
       record("K0000TEST    A0000") + record(fields("B0000", 13) + "*00*00*00") + kTrailer,
       "t.mpo:2: error: record holds 74 characters before its checksum\n"},
      {"the trailer's date a column early",
       record("K0000TEST    ") + replaced(kTrailer, "TEST      Mar", "TEST     Mar"),
       "t.mpo:2: error: malformed trailer line\n"},
      {"the trailer's version missing",
       record("K0000TEST    ") + replaced(kTrailer, "VERSION PC 4.0", "PC 4.0"),
       "t.mpo:2: error: malformed trailer line\n"},
      {"a record where the trailer should be", record("K0000TEST    ") + record("A0000"),
       "t.mpo: error: the file ends without a trailer line\n"},
      {"no program header", record("A0000B0102") + kTrailer,
       "t.mpo:1: error: the first field is not the program header\n"},
      {"an undeclared external", record("K0000TEST    40000PRINT A0000E00010002") + kTrailer,
       "t.mpo:1: error: external word names REF number 1, which no REF field "
       "declares\n"},
      {"two damaged records", replaced(replaced(module, "B721F", "B722F"), "BE0FC", "BE0FD"),
       "t.mpo:2: error: checksum mismatch\n"
       "t.mpo:3: error: checksum mismatch\n"},
      {"an empty file", "", "t.mpo: error: empty file\n"},
      {"two records that lost the line feed between them",
       [] {
         std::string lines = record("K0000TEST    ") + record("A0000");
         return lines.erase(lines.find('\n'), 1) + kTrailer;
       }(),
       "t.mpo:1: error: no end mark directly after the checksum\n"},
      {"a line longer than any record",
       record("K0000TEST    ") + std::string(256, 'B') + "\n" + record("B00") + kTrailer,
       "t.mpo:2: error: line longer than 255 characters, which no object file has; "
       "the rest of the file is not read\n"},
  };
  for (const DamageCase& c : cases) {
    const DumpRun run = run_dump({{"t.mpo", c.text}}, {"--check", "t.mpo"});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err, c.messages) << c.what;
  }
}

// The reader holds a line across the pieces a file comes in: read a byte at a time, or in
// pieces that end anywhere, a file gives the same problems and the same module.
TEST(Check, ReadingInPiecesGivesTheSameResult) {
  const std::string module = module_object();
  const std::string texts[] = {
      module,
      module.substr(0, module.size() - 1),  // no line feed behind the trailer
      replaced(module, "\n", "\r\n"),
      replaced(module, "B721F", "B731F"),
      module.substr(0, 40),
      std::string(300, 'x'),
      record("K0000TEST    ") + std::string(255, 'B') + "\r\n" + kTrailer,
      "\n",
      "",
  };
  auto summary = [](const objfile::ObjectFile& file,
                    const std::vector<objfile::Problem>& problems) {
    std::string text = file.module.identifier + " " + std::to_string(file.records) + " " +
                       std::to_string(file.module.contents.size()) + " " + file.module.trailer.date;
    for (const objfile::Content& content : file.module.contents) {
      text += " " + std::to_string(content.value) + "@" + std::to_string(content.line);
    }
    for (const objfile::Problem& problem : problems) {
      text += "\n" + std::to_string(problem.line) + ": " + problem.message;
    }
    return text;
  };
  for (const std::string& text : texts) {
    std::vector<objfile::Problem> whole_problems;
    const objfile::ObjectFile whole = objfile::read_object_file(text, whole_problems);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{80}}) {
      std::vector<objfile::Problem> problems;
      objfile::ObjectFileReader reader(
          [&problems](const objfile::Problem& problem) { problems.push_back(problem); });
      for (std::size_t at = 0; at < text.size() && reader.take(text.substr(at, piece));
           at += piece) {
      }
      const objfile::ObjectFile file = reader.finish();
      EXPECT_EQ(summary(file, problems), summary(whole, whole_problems)) << piece << ": " << text;
      // A file of one module reads the same as a library of one.
      std::vector<objfile::Problem> sequence_problems;
      objfile::ModuleSequenceReader sequence(
          [&](const objfile::Problem& problem, const std::string& member) {
            EXPECT_EQ(member, "");
            sequence_problems.push_back(problem);
          });
      for (std::size_t at = 0; at < text.size() && sequence.take(text.substr(at, piece));
           at += piece) {
      }
      const std::vector<objfile::SequencedModule> modules = sequence.finish();
      ASSERT_EQ(modules.size(), 1u) << piece << ": " << text;
      EXPECT_EQ(summary(modules[0].file, sequence_problems), summary(whole, whole_problems))
          << piece << ": " << text;
    }
  }
}

TEST(Check, FilesOfSeveralModulesAreReadModuleByModule) {
  const std::string module = module_object();
  const auto lines = static_cast<std::size_t>(std::count(module.begin(), module.end(), '\n'));
  const std::string damaged = replaced(module, "B721F", "B731F");  // a checksum in line 2
  // Joined as cat joins them: the lines of a problem are those of the whole file, and each
  // problem names its module, the first module's too (held until the second begins).
  const DumpRun check = run_dump({{"lib.mpo", module + damaged + module}}, {"--check", "lib.mpo"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err,
            "lib.mpo(DEMO):" + std::to_string(lines + 2) + ": error: checksum mismatch\n");
  EXPECT_EQ(run_dump({{"lib.mpo", damaged + module}}, {"--check", "lib.mpo"}).err,
            "lib.mpo(DEMO):2: error: checksum mismatch\n");
  // The header (13 characters) and 7 of the REF field behind it.
  const DumpRun cut = run_dump({{"lib.mpo", module + module.substr(0, 20)}}, {"-c", "lib.mpo"});
  EXPECT_EQ(cut.err, "lib.mpo(DEMO):" + std::to_string(lines + 1) +
                         ": error: field '4' cut short in column 14\n"
                         "lib.mpo(DEMO):" +
                         std::to_string(lines + 1) +
                         ": error: the file ends without a trailer line\n");
  // A module without a header is named by its place in the file.
  const std::string headless = "lib.mpo(module 2):" + std::to_string(lines + 1) + ": error: ";
  EXPECT_EQ(
      run_dump({{"lib.mpo", module + "HELLO\n"}}, {"-c", "lib.mpo"}).err.substr(0, headless.size()),
      headless);
  EXPECT_EQ(run_dump({{"lib.mpo", module + module}}, {"--check", "lib.mpo"}).err, "");

  // Each module is dumped as its own file would be, named by the file and its identifier.
  const std::string one = run_dump({{"t.mpo", module}}, {"t.mpo"}).out;
  const DumpRun dump = run_dump({{"lib.mpo", module + module}}, {"lib.mpo"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  const std::string as_member = "lib.mpo(DEMO)" + one.substr(one.find('\n'));
  EXPECT_EQ(dump.out, as_member + "\n" + as_member);
  const DumpRun disassembly = run_dump({{"lib.mpo", module + module}}, {"-d", "lib.mpo"});
  EXPECT_EQ(disassembly.status, 1);
  EXPECT_EQ(disassembly.err, "lib.mpo: error: holds 2 modules; --disassemble takes one\n");
}

// REF and DEF names are the names an assembly writes: a letter or '$', then letters, digits
// and '$', blanks only as padding, none that the assembler keeps for itself (A, B, ST, $, a
// register or port number below 32768), each declared once. The header's identifier is
// upper-case and holds no character that ends a source line or file.
TEST(Check, NamesAndIdentifiersNoAssemblyWrites) {
  struct Case {
    std::string fields;  // behind the program header
    const char* messages;
  };
  const Case sound[] = {
      {"40000X     50000$$    60001R32768(0002P9X   )0003AB$9Z ", ""},
      {"40000R99999", ""},  // 99999 is 34463 modulo 65536: no register
  };
  const Case damaged[] = {
      {"40000print ", "field '4' in column 14 holds 'print', which is no name an assembly writes"},
      {"50000A\x1B[2J ",
       "field '5' in column 14 holds 'A\\x1B[2J', which is no name an assembly writes"},
      {"60000A B   ", "field '6' in column 14 holds 'A B', which is no name an assembly writes"},
      {"(00001AB   ", "field '(' in column 14 holds '1AB', which is no name an assembly writes"},
      {")0000      ", "field ')' in column 14 holds '', which is no name an assembly writes"},
      {"50000\\     ", "field '5' in column 14 holds '\\\\', which is no name an assembly writes"},
      {"40000R5    ", "field '4' in column 14 holds 'R5', which is no name an assembly writes"},
      {"40000P32767", "field '4' in column 14 holds 'P32767', which is no name an assembly writes"},
      {"50000A     ", "field '5' in column 14 holds 'A', which is no name an assembly writes"},
      {"50000B     ", "field '5' in column 14 holds 'B', which is no name an assembly writes"},
      {"50000$     ", "field '5' in column 14 holds '$', which is no name an assembly writes"},
      {"40000ST    ", "field '4' in column 14 holds 'ST', which is no name an assembly writes"},
      {"40000X     50000X     ",
       "field '5' in column 25 declares X, which line 1 declares already"},
      {"50000X     (0000X     ",
       "field '(' in column 25 declares X, which line 1 declares already"},
  };
  auto object = [](const std::string& identifier, const std::string& fields) {
    return record("K0000" + identifier + fields) + kTrailer;
  };
  for (const Case& c : sound) {
    const DumpRun run = run_dump({{"t.mpo", object("TEST    ", c.fields)}}, {"--check", "t.mpo"});
    EXPECT_EQ(run.status, 0) << c.fields;
    EXPECT_EQ(run.err, "") << c.fields;
  }
  for (const Case& c : damaged) {
    const DumpRun run = run_dump({{"t.mpo", object("TEST    ", c.fields)}}, {"--check", "t.mpo"});
    EXPECT_EQ(run.status, 1) << c.fields;
    EXPECT_EQ(run.err, "t.mpo:1: error: " + std::string(c.messages) + "\n") << c.fields;
  }
  for (const std::string& identifier :
       {std::string("Test    "), std::string("TE\0ST   ", 8), std::string("TE\x1AST   ")}) {
    const DumpRun run = run_dump({{"t.mpo", object(identifier, "")}}, {"--check", "t.mpo"});
    EXPECT_EQ(run.status, 1) << identifier;
    EXPECT_EQ(run.err.substr(0, 56), "t.mpo:1: error: field 'K' in column 1 holds the identifi")
        << identifier;
  }
  const DumpRun escaped = run_dump({{"t.mpo", object("TE\x1AST   ", "")}}, {"--check", "t.mpo"});
  EXPECT_EQ(escaped.err,
            "t.mpo:1: error: field 'K' in column 1 holds the identifier 'TE\\x1AST', "
            "which no IDT writes\n");
}

TEST(Check, EveryFileIsCheckedAndOnlyTheDamagedOnesReported) {
  const std::string module = module_object();
  const DumpRun run =
      run_dump({{"good.mpo", module}, {"bad.mpo", replaced(module, "BE0FC", "BE0FD")}},
               {"-c", "bad.mpo", "good.mpo", "missing.mpo", "good.mpo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "bad.mpo:3: error: checksum mismatch\n"
            "missing.mpo: error: cannot read the file\n");
}

TEST(Check, DumpAndDisassemblyRefuseADamagedFile) {
  const std::string bad = replaced(module_object(), "BE0FC", "BE0FD");
  for (const char* option : {"--disassemble", "-d", "--"}) {
    const DumpRun run = run_dump({{"bad.mpo", bad}}, {option, "bad.mpo"});
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.out, "") << option;
    EXPECT_EQ(run.err, "bad.mpo:3: error: checksum mismatch\n") << option;
  }
}

}  // namespace
}  // namespace kora::testing
