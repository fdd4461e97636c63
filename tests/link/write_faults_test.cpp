// Outputs that cannot be written, in-process and on the real kora-link alike: a directory in
// the way, a missing directory, a full device, a file or a directory the user may not
// write. Every output is staged before any is written, so every target that cannot be
// replaced is reported, and a failed link leaves every file as it was.
#include "support/write_faults.h"

#include <gtest/gtest.h>

#include "link_support.h"

namespace kora::link::testing {
namespace {

using kora::testing::WriteFailureCase;
using Kind = kora::testing::WriteFault::Kind;

TEST(LinkWriteFaults, EveryFileStaysAsItWas) {
  const std::vector<WriteFailureCase> cases = {
      {"a directory where the image goes",
       {{Kind::DirectoryInTheWay, "dir.hex"}},
       {"-o", "dir.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "dir.hex: error: cannot write: Is a directory\n"},
      {"a directory where the map goes",
       {{Kind::DirectoryInTheWay, "dir.map"}},
       {"-o", "rom.hex", "--map", "dir.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "dir.map: error: cannot write: Is a directory\n"},
      {"the image in a missing directory",
       {{Kind::MissingDirectory, "missing"}},
       {"-o", "missing/rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "missing/rom.hex: error: cannot write: No such file or directory\n"},
      {"both in missing directories",
       {{Kind::MissingDirectory, "missing"}, {Kind::MissingDirectory, "gone"}},
       {"-o", "missing/rom.hex", "--map", "gone/rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "gone/rom.map: error: cannot write: No such file or directory\n"
       "missing/rom.hex: error: cannot write: No such file or directory\n"},
      {"the image on a full device after the map was written",
       {{Kind::FullDevice, "/dev/full"}},
       {"-o", "/dev/full", "--format", "ihex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "/dev/full: error: cannot write: No space left on device\n"},
      {"the map on a full device",
       {{Kind::FullDevice, "/dev/full"}},
       {"-o", "rom.hex", "--map", "/dev/full", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "/dev/full: error: cannot write: No space left on device\n"},
      {"the image a link to a full device",
       {{Kind::FullDevice, "rom.hex"}},
       {"-o", "rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "rom.hex: error: cannot write: No space left on device\n"},
      {"the image in a directory that takes no new file",
       {{Kind::ReadOnlyDirectory, "sub"}},
       {"-o", "sub/rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "sub/rom.hex: error: cannot write: Permission denied\n"},
      {"an image the user may not write",
       {{Kind::ReadOnlyFile, "rom.hex"}},
       {"-o", "rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "rom.hex: error: cannot write: Permission denied\n"},
      {"a map the user may not write and a directory where the image goes",
       {{Kind::ReadOnlyFile, "rom.map"}, {Kind::DirectoryInTheWay, "rom.hex"}},
       {"-o", "rom.hex", "--map", "rom.map", "a.mpo", "b.mpo", "c.mpo"},
       1,
       "",
       "rom.map: error: cannot write: Permission denied\n"
       "rom.hex: error: cannot write: Is a directory\n"},
  };
  const Files earlier = {{"rom.hex", "earlier image\n"}, {"rom.map", "earlier map\n"}};
  const kora::testing::InProcessRun in_process = [](MemoryFileSystem& files,
                                                    const std::vector<std::string>& args) {
    LinkRun run = link_on(files, args);
    files = std::move(run.files);
    return kora::testing::ProgramRun{run.status, 0, run.out, run.err};
  };
  kora::testing::expect_write_failures(cases, assemble_modules(three_sources()), earlier,
                                       in_process, KORA_LINK_BINARY);
}

}  // namespace
}  // namespace kora::link::testing
