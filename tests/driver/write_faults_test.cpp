// Outputs that cannot be written, in-process and on the real program alike: a directory in
// the way, a full device, a file or a directory the run may not write. The first output that
// cannot be made ends the run before pass 1; one that fails while it is written ends it
// where the failure shows. Either way every file stays as it was.
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

using Kind = WriteFault::Kind;

TEST(WriteFaults, EveryFileStaysAsItWas) {
  const std::string object_failed = " *********  Error writing to object file\n";
  const std::string listing_failed = " *********  Error writing to list file\n";
  const std::vector<WriteFailureCase> cases = {
      {"a directory where the object file goes",
       {{Kind::DirectoryInTheWay, "t.mpo"}},
       {"t"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: t.mpo\n" + kAbnormal},
      {"a directory where the listing goes",
       {{Kind::DirectoryInTheWay, "t.lst"}},
       {"t"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: t.lst\n" + kAbnormal},
      {"a directory where the dependency file goes",
       {{Kind::DirectoryInTheWay, "t.d"}},
       {"--deps", "t"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: t.d\n" + kAbnormal},
      {"the object file on a full device",
       {{Kind::FullDevice, "t.mpo"}},
       {"t"},
       1,
       object_failed,
       kBanner + "t.asm\n" + kAbnormal},
      {"the listing on a full device",
       {{Kind::FullDevice, "t.lst"}},
       {"t"},
       1,
       listing_failed,
       kBanner + "t.asm\n" + kClean + kAbnormal},
      {"the dependency file on a full device",
       {{Kind::FullDevice, "t.d"}},
       {"--deps", "t"},
       1,
       "",
       kBanner + "t.asm\n" + kClean + "KORA: Fatal error, can't write: t.d\n" + kAbnormal},
      {"a listing that may not be written",
       {{Kind::ReadOnlyFile, "t.lst"}},
       {"t"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: t.lst\n" + kAbnormal},
      // The outputs go beside the source; when that directory takes no new file, the first
      // output that cannot be created ends the run, and without outputs the run completes.
      {"the object file in a directory that takes no new file",
       {{Kind::ReadOnlyDirectory, "sub"}},
       {"sub/t"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: sub/t.mpo\n" + kAbnormal},
      {"the listing in a directory that takes no new file",
       {{Kind::ReadOnlyDirectory, "sub"}},
       {"-o", "sub/t.asm"},
       1,
       "",
       kBanner + "KORA: Fatal error, can't open: sub/t.lst\n" + kAbnormal},
      {"no outputs in a directory that takes no new file",
       {{Kind::ReadOnlyDirectory, "sub"}},
       {"-ol", "sub/t"},
       0,
       "",
       kBanner + "sub/t.asm\n" + kClean},
  };
  const Files inputs = {{"t.asm", " BYTE 1\n"}, {"sub/t.asm", " BYTE 1\n"}};
  const Files earlier = {
      {"t.mpo", "earlier object\n"}, {"t.lst", "earlier listing\n"}, {"t.d", "earlier deps\n"}};
  const InProcessRun in_process = [](MemoryFileSystem& files,
                                     const std::vector<std::string>& args) {
    AssemblyRun run = run_kora_on(files, args);
    files = std::move(run.files);
    return ProgramRun{run.status, 0, run.out, run.err};
  };
  expect_write_failures(cases, inputs, earlier, in_process, KORA_BINARY);
}

}  // namespace
}  // namespace kora::testing
