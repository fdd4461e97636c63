// An assembler on an in-memory platform, for tests that drive one operation at a time
// instead of a whole run.
#pragma once

#include <string>
#include <vector>

#include "driver/assembler.h"
#include "isa/mnemonics.h"
#include "platform/memory_platform.h"
#include "source/directives.h"
#include "support/assembly_run.h"

namespace kora::testing {

class AssemblerHarness {
 public:
  // Makes text the current line with its first character under scan.
  void load_line(const std::string& text) {
    line = text + std::string(kLinePadding, '\0');
    as.scan.source_line = std::string_view(line.data(), text.size());
    as.scan.scan_ptr = 0;
    as.scan.next_char();
  }

  // Pass 1 or pass 2, with the listing options as they stand, and a statement that started
  // at line_start and has got to location in the relocatable (or absolute) section.
  void start_statement(bool pass_two, std::uint16_t line_start, std::uint16_t location,
                       bool absolute = false) {
    const ListOptions list = as.pass.list();
    if (pass_two) {
      as.pass.begin_pass_two(list);
    } else {
      as.pass.begin_pass_one(list);
    }
    as.location.start_pass();
    if (absolute) as.location.enter_absolute_section();
    as.location.move_to(line_start);
    as.location.start_statement();
    as.location.move_to(location);
  }

  // The directive of that name from the directive table, or null.
  static const Directive* directive_named(std::string name) {
    name.resize(6, ' ');
    return find_directive(pack_mnemonic(name.c_str()));
  }

  // The codes recorded for the current line, in the order reported.
  std::vector<int> recorded_codes() const {
    std::vector<int> codes;
    for (const DiagnosticCode code : as.diag.line_errors()) codes.push_back(code);
    return codes;
  }

  std::string line;
  MemoryFileSystem files;
  std::string out;
  std::string err;
  StringOutputStream out_stream{out};
  StringOutputStream err_stream{err};
  FixedClock clock{kFixedEpoch};
  Platform platform{files, clock, out_stream, err_stream};
  Assembler as{platform};
};

}  // namespace kora::testing
