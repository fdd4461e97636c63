// Runs a real program, as a user would, in a scratch directory of its own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {

// A temporary directory, removed with everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(const std::string& name) const { return root_ / name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  // True for anything of that name, a dangling symbolic link included.
  bool exists(const std::string& name) const;
  // The names in the directory (or a subdirectory of it), sorted.
  std::vector<std::string> files_in(const std::string& sub = ".") const;
  // Every name under the directory with what it is: a file's contents, a link's target, a
  // directory, a special file.
  std::map<std::string, std::string> snapshot() const;

 private:
  std::filesystem::path root_;
};

// The whole of a file on disk, as a program wrote it.
std::string read_disk_file(const std::filesystem::path& path);

// The names of the directories in dir, sorted (the golden cases).
std::vector<std::string> subdirectory_names(const std::filesystem::path& dir);

// What changed between two snapshots: each name added, removed or changed, one a line.
std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after);

struct ProgramRun {
  int status = -1;  // the exit status, -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it, 0 when none
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // peak resident memory of the run
};

struct ProgramOptions {
  std::string epoch = kEpoch;  // the SOURCE_DATE_EPOCH entry; none when empty
  bool merged = false;         // standard error into the same file as standard output
  rlim_t address_space = RLIM_INFINITY;
  // Runs in the child just before the program starts; false ends the child with status 126.
  std::function<bool()> in_child;
  // Runs in the parent while the program runs, given its process id; the program is waited
  // for when it returns.
  std::function<void(pid_t)> while_running;
};

// A FIFO and everything written into it, read by a thread of its own while writers come
// and go, so that a program can write more than the FIFO holds.
class FifoCapture {
 public:
  explicit FifoCapture(const std::filesystem::path& path);
  ~FifoCapture();
  FifoCapture(const FifoCapture&) = delete;
  FifoCapture& operator=(const FifoCapture&) = delete;

  // Once every writer has gone: what they wrote.
  std::string finish();

 private:
  int read_end_ = -1;
  int held_write_end_ = -1;  // keeps the reader from seeing the end before the program writes
  std::string bytes_;
  std::thread reader_;
};

// Who a run becomes to meet the permission bits: the caller, or the user nobody when the
// caller is root (root reads and writes whatever the bits say).
struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
};
bool unprivileged_identity(Identity& who);
// Becomes who for good, in a child before the program starts; false when that fails.
bool become(const Identity& who);
// True when a file without read permission in the scratch directory cannot be read by the
// unprivileged identity and that identity can run program. Opens the directory to all.
bool permissions_enforced(const ScratchDirectory& scratch, const std::string& program);

// The program's path when it is on the PATH, else "".
std::string on_path(const std::string& program);

// Runs the program with the arguments in the directory, standard input from /dev/null.
ProgramRun run_program(const std::filesystem::path& directory, const std::string& program,
                       const std::vector<std::string>& args, const ProgramOptions& options = {});

}  // namespace kora::testing
