// Runs whole assemblies in-process on in-memory files, for tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace kora::testing {

// 5 March 1997, 14:07:09 UTC: "Wed Mar 05 14:07:09 1997".
inline constexpr long long kFixedEpoch = 857570829;
inline const std::string kEpoch = "SOURCE_DATE_EPOCH=857570829";

// Texts every run prints.
inline const std::string kBanner =
    "VORTAN8 Assembler, Version PC 4.0\n"
    "Copyright (c) 2026 the KORA authors. MIT License.\n\n";
inline const std::string kUsage =
    "Usage:\n"
    "  kora [-?bdfhlnortwx] source_file(s)\n"
    "  kora -? | kora -h  (for help)\n";
inline const std::string kClean = "Assembly complete 0 Errors 0 Warnings\n";
inline const std::string kAbnormal = "KORA: Abnormal termination\n";

struct AssemblyRun {
  int status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
  MemoryFileSystem files;

  // The contents of a file the run left, or "" when there is none.
  std::string file(const std::string& name) const;
};

// What standard error is and what the environment holds, for the runs that look at them.
struct Surroundings {
  bool err_is_terminal = false;
  std::map<std::string, std::string> environment;
};

// Runs kora with the arguments over the given files.
AssemblyRun run_kora(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& args, long long epoch = kFixedEpoch);

// Runs kora on a file system set up beforehand (full disks, directories, failing reads),
// with a fixed clock or one of the caller's.
AssemblyRun run_kora_on(MemoryFileSystem files, const std::vector<std::string>& args,
                        long long epoch = kFixedEpoch);
AssemblyRun run_kora_on(MemoryFileSystem files, const std::vector<std::string>& args, Clock& clock);

// Runs kora over the given files where standard error and the environment are as given.
AssemblyRun run_kora_in(const Surroundings& surroundings,
                        const std::map<std::string, std::string>& files,
                        const std::vector<std::string>& args);

// Assembles one source, "t.asm", with the given option groups before it.
AssemblyRun assemble(const std::string& source, const std::vector<std::string>& options = {});

// Every field of an object file's records in order, each as it stands in its record
// ("90100", "B0102", "*03"), without the checksums and end marks.
std::vector<std::string> object_fields(const std::string& object_file);

// The code bytes of an object file's data fields in order, as "72 1F 04"; relocatable
// and external words show as their digits, marked "C:" or "E<ref>:".
std::string object_code(const std::string& object_file);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The lines of a listing's first page between its header and the blank line before the
// summary: the listing lines with their message lines.
std::vector<std::string> listing_body(const std::string& listing);

// The message lines of a listing (or of standard output), without their asterisks, in order.
std::vector<std::string> messages(const std::string& text);

// The diagnostic codes of those message lines, in order; -1 for a line that names none.
std::vector<int> message_codes(const std::string& text);

// Columns 12 to 16 of a symbol's line in the cross-reference map: its value and the mark
// of a relocatable value, "REF  " or "UNDEF"; "(not in the map)" when it has no line.
std::string map_value(const std::string& listing, std::string name);

// Every problem of an object file's records: bad checksum, a record body of more than 73
// characters, a field that is cut, a missing end mark, a bad trailer line. Empty when sound.
std::vector<std::string> check_object_file(const std::string& object_file);

}  // namespace kora::testing
