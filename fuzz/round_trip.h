// The promise both fuzz targets check of a sound object file: its disassembly assembles
// without a message to an object file of the same module.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "objfile/module.h"
#include "platform/memory_platform.h"
#include "support/module_content.h"

namespace kora::fuzz {

[[noreturn]] inline void violated(const char* what, const std::string& detail) {
  std::fprintf(stderr, "invariant violated: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The module of a file known to be sound.
inline objfile::Module module_of(const std::string& text) {
  std::vector<objfile::Problem> problems;
  objfile::ObjectFile file = objfile::read_object_file(text, problems);
  if (!problems.empty()) violated("a sound file reads with problems", problems.front().message);
  return std::move(file.module);
}

// Assembles the disassembly of the object file text and compares the modules.
inline void check_round_trip(const std::string& text, const std::string& disassembly) {
  MemoryFileSystem files;
  files.files["d.asm"] = disassembly;
  std::string out;
  std::string err;
  int status = 0;
  {
    StringOutputStream out_stream(out);
    StringOutputStream err_stream(err);
    FixedClock clock(0);
    Platform platform{files, clock, out_stream, err_stream};
    status = run_assembler(platform, {"-l", "d.asm"});
  }
  if (status != 0 || !out.empty()) violated("the disassembly does not assemble", out + disassembly);
  const std::string original = testing::module_content(module_of(text));
  const std::string again = testing::module_content(module_of(files.files["d.mpo"]));
  if (again != original) {
    violated("the disassembly assembles to another module",
             original + "\n---\n" + again + "\n---\n" + disassembly);
  }
}

}  // namespace kora::fuzz
