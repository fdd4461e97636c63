#include "support/write_faults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kora::testing {
namespace {

namespace fs = std::filesystem;
using Kind = WriteFault::Kind;

// The device that takes no byte.
constexpr const char* kFullDevice = "/dev/full";

bool needs_permissions(const WriteFailureCase& c) {
  for (const WriteFault& fault : c.faults) {
    if (fault.kind == Kind::ReadOnlyFile || fault.kind == Kind::ReadOnlyDirectory) return true;
  }
  return false;
}

void set_up(const WriteFault& fault, MemoryFileSystem& files) {
  switch (fault.kind) {
    case Kind::DirectoryInTheWay:
      files.files.erase(fault.name);
      files.directories.insert(fault.name);
      break;
    case Kind::FullDevice:
      if (fault.name != kFullDevice) {
        files.files.erase(fault.name);
        files.symbolic_links[fault.name] = kFullDevice;
      }
      files.devices.insert(kFullDevice);
      files.full.insert(kFullDevice);
      break;
    case Kind::ReadOnlyFile:
      files.files.try_emplace(fault.name, "read-only\n");
      files.unwritable.insert(fault.name);
      break;
    case Kind::ReadOnlyDirectory: files.unwritable.insert(fault.name); break;
    case Kind::MissingDirectory: files.missing_directories.insert(fault.name); break;
  }
}

void set_up(const WriteFault& fault, const ScratchDirectory& dir) {
  const fs::path path = dir.path(fault.name);
  switch (fault.kind) {
    case Kind::DirectoryInTheWay:
      fs::remove(path);
      fs::create_directory(path);
      break;
    case Kind::FullDevice:
      if (fault.name == kFullDevice) break;
      fs::remove(path);
      fs::create_symlink(kFullDevice, path);
      break;
    case Kind::ReadOnlyFile:
      if (!dir.exists(fault.name)) dir.write(fault.name, "read-only\n");
      fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Kind::ReadOnlyDirectory:
      fs::create_directory(path);
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
      break;
    case Kind::MissingDirectory: break;
  }
}

void expect_outcome(const WriteFailureCase& c, const ProgramRun& run, const std::string& changes) {
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(changes, "") << "every file as it was, no temporary file left";
}

void run_in_memory(const WriteFailureCase& c, const Files& files, const InProcessRun& in_process) {
  MemoryFileSystem memory;
  memory.files = files;
  for (const WriteFault& fault : c.faults) set_up(fault, memory);
  const Files before = memory.files;
  const ProgramRun run = in_process(memory, c.args);
  expect_outcome(c, run, changes(before, memory.files));
}

void run_on_disk(const WriteFailureCase& c, const Files& files, const std::string& program) {
  ScratchDirectory dir;
  ProgramOptions options;
  if (needs_permissions(c)) {
    // Without a user whom the permission bits bind, the case runs in-process only.
    Identity who;
    if (!permissions_enforced(dir, program) || !unprivileged_identity(who)) return;
    options.in_child = [who] { return become(who); };
  }
  for (const auto& [name, text] : files) {
    fs::create_directories(dir.path(name).parent_path());
    dir.write(name, text);
    // The unprivileged user may write what the run's user could, but for the faults.
    if (options.in_child) {
      fs::permissions(dir.path(name), fs::perms::all & ~fs::perms::owner_exec &
                                          ~fs::perms::group_exec & ~fs::perms::others_exec);
      fs::permissions(dir.path(name).parent_path(), fs::perms::all);
    }
  }
  for (const WriteFault& fault : c.faults) set_up(fault, dir);
  const auto before = dir.snapshot();
  const ProgramRun run = run_program(dir.root(), program, c.args, options);
  expect_outcome(c, run, changes(before, dir.snapshot()));
}

}  // namespace

void expect_write_failures(const std::vector<WriteFailureCase>& cases, const Files& inputs,
                           const Files& earlier_outputs, const InProcessRun& in_process,
                           const std::string& program) {
  Files with_earlier = inputs;
  with_earlier.insert(earlier_outputs.begin(), earlier_outputs.end());
  const std::pair<const Files*, std::string> runs[] = {{&inputs, ""},
                                                       {&with_earlier, ", over earlier outputs"}};
  for (const WriteFailureCase& c : cases) {
    for (const auto& [files, over] : runs) {
      {
        SCOPED_TRACE(c.name + over + ", in-process");
        run_in_memory(c, *files, in_process);
      }
      {
        SCOPED_TRACE(c.name + over + ", " + program);
        run_on_disk(c, *files, program);
      }
    }
  }
}

}  // namespace kora::testing
