// The object file kora writes for a source, assembled in memory, for the benchmarks of the
// programs that read object files.
#pragma once

#include <string>

#include "driver/assembler.h"
#include "platform/memory_platform.h"

namespace kora::bench {

inline std::string assembled_object(const std::string& source) {
  MemoryFileSystem files;
  files.files["m.asm"] = source;
  std::string out;
  std::string err;
  {
    StringOutputStream out_stream(out);
    StringOutputStream err_stream(err);
    FixedClock clock(0);
    Platform platform{files, clock, out_stream, err_stream};
    run_assembler(platform, {"-l", "m.asm"});
  }
  return files.files["m.mpo"];
}

}  // namespace kora::bench
