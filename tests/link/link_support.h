// Helpers of the linker tests: object modules assembled from small sources, whole links
// run in memory, and object records built by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "link/linker.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"

namespace kora::link::testing {

using Files = std::map<std::string, std::string>;

// The object files of the sources ("a.asm" gives "a.mpo"), each assembled without errors.
inline Files assemble_modules(const Files& sources) {
  std::vector<std::string> args = {"-l"};
  for (const auto& [name, text] : sources) args.push_back(name);
  const kora::testing::AssemblyRun run = kora::testing::run_kora(sources, args);
  EXPECT_EQ(run.status, 0) << run.err;
  Files objects;
  std::size_t clean = 0;
  const std::string summary = "Assembly complete 0 Errors 0 Warnings";
  for (std::size_t at = run.err.find(summary); at != std::string::npos;
       at = run.err.find(summary, at + 1)) {
    ++clean;
  }
  EXPECT_EQ(clean, sources.size()) << run.err << run.out;
  for (const auto& [name, text] : sources) {
    const std::string object = name.substr(0, name.find('.')) + ".mpo";
    objects[object] = run.file(object);
    EXPECT_FALSE(objects[object].empty()) << object;
  }
  return objects;
}

struct LinkRun {
  int status = -1;
  std::string out;
  std::string err;
  MemoryFileSystem files;

  std::string file(const std::string& name) const {
    const auto found = files.files.find(name);
    return found == files.files.end() ? std::string() : found->second;
  }
  bool has(const std::string& name) const { return files.files.count(name) != 0; }
};

// Links in memory on the given file system, standard error and the environment as given.
inline LinkRun link_on(const MemoryFileSystem& files, const std::vector<std::string>& args,
                       const kora::testing::Surroundings& surroundings = {}) {
  LinkRun run;
  run.files = files;
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    if (surroundings.err_is_terminal) err.pass_for_terminal();
    MemoryEnvironment environment;
    environment.variables = surroundings.environment;
    run.status = run_linker(args, run.files, out, err, environment);
  }
  return run;
}

// Links in memory over the given files.
inline LinkRun link(const Files& files, const std::vector<std::string>& args) {
  MemoryFileSystem access;
  access.files = files;
  return link_on(access, args);
}

// Bytes as "8E 01 08".
inline std::string spaced_hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// A record of the given fields, closed with its checksum (the two's complement of the sum of
// every character up to and including the '7') and its end mark.
inline std::string record(const std::string& fields) {
  std::uint16_t sum = 0;
  for (const char c : fields + "7")
    sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(c));
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto check = static_cast<std::uint16_t>(0x10000 - sum);
  std::string text = fields + "7";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(check >> shift) & 0xF];
  return text + "F\n";
}

// The trailer line of a module assembled at the tests' fixed time.
inline std::string trailer(const std::string& identifier8) {
  return ":      " + identifier8 + "  Mar05 97  14:07:09    KORA       VERSION PC 4.0\n";
}

// Three modules that refer to each other: MAIN calls SUB and points at TABLE; SUBS loads
// from TABLE; TABLES defines TABLE and the absolute secondary SIZE.
//   a: 0000 8E [SUB]  0003 [TABLE+1]  0005 [START]          size 7, START = 0
//   b: 0000 AA  0001 8A [TABLE]  0004 0A                    size 5, SUB = 1
//   c: 0000 12 34  0002 01 02 03                            size 5, TABLE = 2, SIZE = 3
inline Files three_sources() {
  return {{"a.asm",
           "       IDT  'MAIN'\n"
           "       REF  SUB,TABLE\n"
           "       DEF  START\n"
           "START  CALL @SUB\n"
           "       DATA TABLE+1,START\n"},
          {"b.asm",
           "       IDT  'SUBS'\n"
           "       REF  TABLE\n"
           "       DEF  SUB\n"
           "       BYTE >AA\n"
           "SUB    LDA  @TABLE\n"
           "       RETS\n"},
          {"c.asm",
           "       IDT  'TABLES'\n"
           "       DEF  TABLE\n"
           "       SDEF SIZE\n"
           "SIZE   EQU  3\n"
           "       DATA >1234\n"
           "TABLE  BYTE 1,2,3\n"}};
}

}  // namespace kora::link::testing
