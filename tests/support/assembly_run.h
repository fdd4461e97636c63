// Runs whole assemblies in-process on in-memory files, for tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "driver/memory_platform.h"

namespace kora::testing {

// 5 March 1997, 14:07:09 UTC: "Wed Mar 05 14:07:09 1997".
inline constexpr long long kFixedEpoch = 857570829;

struct AssemblyRun {
  int status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
  MemoryFileSystem files;

  // The contents of a file the run left, or "" when there is none.
  std::string file(const std::string& name) const;
};

// Runs kora with the arguments over the given files.
AssemblyRun run_kora(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& args, long long epoch = kFixedEpoch);

// Assembles one source, "t.asm", with the given option groups before it.
AssemblyRun assemble(const std::string& source, const std::vector<std::string>& options = {});

// The code bytes of an object file's data fields in order, as "72 1F 04"; relocatable
// and external words show as their digits, marked "C:" or "E<ref>:".
std::string object_code(const std::string& object_file);

// Every problem of an object file's records: bad checksum, a record body of more than 73
// characters, a field that is cut, a missing end mark, a bad trailer line. Empty when sound.
std::vector<std::string> check_object_file(const std::string& object_file);

}  // namespace kora::testing
