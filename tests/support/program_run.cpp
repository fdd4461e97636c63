#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace kora::testing {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() {
  char name[] = "/tmp/kora_run_XXXXXX";
  if (::mkdtemp(name) != nullptr) root_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  if (root_.empty()) return;
  std::error_code ignored;
  // A directory left without write permission must be opened up before it can go.
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
  }
  fs::remove_all(root_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::string& text) const {
  std::ofstream file(path(name), std::ios::binary);
  file << text;
}

std::string read_disk_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> subdirectory_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchDirectory::read(const std::string& name) const {
  return read_disk_file(path(name));
}

bool ScratchDirectory::exists(const std::string& name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path(name), ignored));
}

std::vector<std::string> ScratchDirectory::files_in(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path(sub))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> ScratchDirectory::snapshot() const {
  std::map<std::string, std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    const std::string name = fs::relative(entry.path(), root_).string();
    if (entry.is_symlink()) {
      names[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      names[name] = "directory";
    } else if (entry.is_regular_file()) {
      names[name] = read(name);
    } else {
      names[name] = "special";
    }
  }
  return names;
}

std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [name, what] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      text += "removed " + name + "\n";
    } else if (now->second != what) {
      text += "changed " + name + "\n";
    }
  }
  for (const auto& [name, what] : after) {
    if (before.count(name) == 0) text += "added " + name + "\n";
  }
  return text;
}

bool unprivileged_identity(Identity& who) {
  if (::geteuid() != 0) {
    who = {::geteuid(), ::getegid()};
    return true;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) return false;
  who = {nobody->pw_uid, nobody->pw_gid};
  return true;
}

bool become(const Identity& who) {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(who.gid) == 0 && ::setuid(who.uid) == 0 &&
         ::setuid(0) != 0;
}

bool permissions_enforced(const ScratchDirectory& scratch, const std::string& program) {
  Identity who;
  if (!unprivileged_identity(who)) return false;
  fs::permissions(scratch.root(), fs::perms::all);
  const fs::path probe = scratch.path(".probe");
  scratch.write(".probe", "x");
  fs::permissions(probe, fs::perms::none);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!become(who)) ::_exit(2);
    // The program itself must stay within reach.
    if (::access(program.c_str(), X_OK) != 0) ::_exit(3);
    const int fd = ::open(probe.c_str(), O_RDONLY);
    ::_exit(fd < 0 && errno == EACCES ? 0 : 1);
  }
  int status = 0;
  const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
  fs::remove(probe);
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FifoCapture::FifoCapture(const fs::path& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) return;
  // Opening the reading end without waiting lets the writing end open at once.
  read_end_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  held_write_end_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (read_end_ < 0 || held_write_end_ < 0) return;
  ::fcntl(read_end_, F_SETFL, ::fcntl(read_end_, F_GETFL) & ~O_NONBLOCK);
  reader_ = std::thread([this] {
    char block[4096];
    ssize_t n = 0;
    while ((n = ::read(read_end_, block, sizeof block)) > 0) {
      bytes_.append(block, static_cast<std::size_t>(n));
    }
  });
}

FifoCapture::~FifoCapture() { finish(); }

std::string FifoCapture::finish() {
  if (held_write_end_ >= 0) ::close(held_write_end_);
  held_write_end_ = -1;
  if (reader_.joinable()) reader_.join();
  if (read_end_ >= 0) ::close(read_end_);
  read_end_ = -1;
  return bytes_;
}

namespace {}  // namespace

ProgramRun run_program(const fs::path& directory, const std::string& program,
                       const std::vector<std::string>& args, const ProgramOptions& options) {
  const fs::path out_path = directory / ".stdout";
  const fs::path err_path = directory / ".stderr";
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "SOURCE_DATE_EPOCH=", 18) != 0) environment.emplace_back(*e);
  }
  if (!options.epoch.empty()) environment.push_back(options.epoch);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const rlimit limit{options.address_space, options.address_space};
    if (options.address_space != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &limit) != 0) {
      ::_exit(127);
    }
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(options.merged ? out : err, 2);
    if (options.in_child && !options.in_child()) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (child > 0 && options.while_running) options.while_running(child);
  ProgramRun run;
  int wait_status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &wait_status, 0, &usage) != child) return run;
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) run.signal = WTERMSIG(wait_status);
  run.max_rss_kib = usage.ru_maxrss;
  run.out = read_disk_file(out_path);
  run.err = read_disk_file(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return run;
}

std::string on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path == nullptr ? "" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate =
        std::filesystem::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

}  // namespace kora::testing
