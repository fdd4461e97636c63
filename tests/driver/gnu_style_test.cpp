// How the --diagnostics=gnu lines look: in colour and with the source line and a caret
// under them, as the options ask or by themselves where standard error is a terminal, in
// memory and on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

const std::map<std::string, std::string> kBadOpcode = {{"t.asm", " NOP\n MOVE\n"}};
const std::string kPlainLine = "t.asm:2:2: error: Invalid opcode MOVE\n";
const std::string kColouredLine =
    "\x1b[01m\x1b[Kt.asm:2:2:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[KInvalid opcode "
    "MOVE\n";
// Under it where standard error is a terminal.
const std::string kPlainQuote =
    "    2 |  MOVE\n"
    "      |  ^~~~\n";
const std::string kColouredQuote =
    "    2 |  MOVE\n"
    "      |  \x1b[01;32m\x1b[K^~~~\x1b[m\x1b[K\n";

TEST(GnuStyle, ColourByOptionTerminalAndEnvironment) {
  const std::map<std::string, std::string> colour_terminal = {{"TERM", "xterm"}};
  const std::map<std::string, std::string> no_colour = {{"TERM", "xterm"}, {"NO_COLOR", "1"}};
  struct Case {
    const char* name;
    std::vector<std::string> options;
    Surroundings surroundings;
    bool coloured;
  };
  const Case cases[] = {
      {"always, into a file", {"--color=always"}, {}, true},
      {"always, whatever NO_COLOR says", {"--color=always"}, {false, no_colour}, true},
      {"never, on a terminal", {"--color=never"}, {true, colour_terminal}, false},
      {"auto by default, on a terminal", {}, {true, colour_terminal}, true},
      {"auto, into a file", {"--color=auto"}, {false, colour_terminal}, false},
      {"auto, on a terminal with NO_COLOR", {}, {true, no_colour}, false},
  };
  const AssemblyRun plain = run_kora(kBadOpcode, {"--diagnostics=gnu", "t.asm"});
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--diagnostics=gnu", "t.asm"});
    const AssemblyRun run = run_kora_in(c.surroundings, kBadOpcode, args);
    std::string err = plain.err;
    const std::string quote = c.coloured ? kColouredQuote : kPlainQuote;
    err.replace(
        err.find(kPlainLine), kPlainLine.size(),
        (c.coloured ? kColouredLine : kPlainLine) + (c.surroundings.err_is_terminal ? quote : ""));
    // Only the gnu lines change: the console lines, the listing and the object file do not.
    EXPECT_EQ(run.err, err) << c.name;
    EXPECT_EQ(run.out, plain.out) << c.name;
    EXPECT_EQ(run.files.files, plain.files.files) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
  }
  // The line that tells why a source with only warnings failed is a gnu line too.
  const AssemblyRun werror = run_kora({{"t.asm", " BYTE >1FF\n"}},
                                      {"--color=always", "--werror", "--diagnostics=gnu", "t.asm"});
  EXPECT_TRUE(
      werror.err.ends_with("\x1b[01m\x1b[Kt.asm:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[K"
                           "warnings treated as errors\n"))
      << werror.err;
}

// The source line and a caret under the culprit follow each gnu line that names a column,
// asked for with --diagnostics-caret or by a terminal on standard error; the column counts
// a tab as one character, the quote shows it as blanks to the next multiple of eight. A note
// is not quoted: its line was read long before.
TEST(GnuStyle, CaretUnderTheCulprit) {
  const std::map<std::string, std::string> files = {
      {"t.asm", "LABEL1 NOP\nLOOP\tMOVV A,B\nLABEL1 NOP\n"}};
  const std::string quoted =
      "t.asm:2:6: error: Invalid opcode MOVV\n"
      "    2 | LOOP    MOVV A,B\n"
      "      |         ^~~~\n"
      "t.asm:3:1: error: Multiply defined symbol LABEL1\n"
      "    3 | LABEL1 NOP\n"
      "      | ^~~~~~\n"
      "t.asm:1:1: note: first defined here\n";
  const std::string unquoted =
      "t.asm:2:6: error: Invalid opcode MOVV\n"
      "t.asm:3:1: error: Multiply defined symbol LABEL1\n"
      "t.asm:1:1: note: first defined here\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    Surroundings surroundings;
    bool caret;
  };
  const Case cases[] = {
      {"asked for, into a file", {"--diagnostics-caret"}, {}, true},
      {"on a terminal without colours", {}, {true, {{"TERM", "dumb"}}}, true},
      {"into a file", {}, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--diagnostics=gnu", "-l", "t.asm"});
    const AssemblyRun run = run_kora_in(c.surroundings, files, args);
    EXPECT_EQ(run.err, kBanner + "t.asm\n" + (c.caret ? quoted : unquoted) +
                           "Assembly complete 2 Errors 0 Warnings\n")
        << c.name;
  }
}

TEST(GnuStyle, OptionValues) {
  for (const char* bad : {"--color", "--color=", "--color=yes", "--diagnostics-caret=yes"}) {
    const AssemblyRun run = run_kora(kBadOpcode, {bad, "t.asm"});
    EXPECT_EQ(run.err, kBanner + "KORA: illegal option " + bad + "\n" + kUsage) << bad;
    EXPECT_EQ(run.status, 1) << bad;
  }
}

// What the program wrote on standard error when that was a pseudo-terminal, its other
// output going to /dev/null; "" with skipped set when no pseudo-terminal can be had.
std::string error_stream_on_terminal(const ScratchDirectory& scratch,
                                     const std::vector<std::string>& environment, bool& skipped) {
  termios raw{};
  cfmakeraw(&raw);  // the bytes as written, without a carriage return before each line end
  int master = -1;
  int slave = -1;
  skipped = ::openpty(&master, &slave, nullptr, &raw, nullptr) != 0;
  if (skipped) return "";
  std::vector<char*> argv = {const_cast<char*>(KORA_BINARY), const_cast<char*>("--diagnostics=gnu"),
                             const_cast<char*>("t.asm"), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (::chdir(scratch.root().c_str()) != 0 || null < 0 || ::dup2(null, 0) < 0 ||
        ::dup2(null, 1) < 0 || ::dup2(slave, 2) < 0) {
      ::_exit(126);
    }
    ::execve(KORA_BINARY, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(slave);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;  // EIO once the program has closed the terminal's last descriptor
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  return bytes;
}

// A terminal gets the caret, and colours unless NO_COLOR says otherwise.
TEST(GnuStyle, RealTerminalGetsCaretAndColourUnlessNoColor) {
  ScratchDirectory scratch;
  scratch.write("t.asm", kBadOpcode.at("t.asm"));
  bool skipped = false;
  const std::string coloured = error_stream_on_terminal(scratch, {"TERM=xterm", kEpoch}, skipped);
  if (skipped) GTEST_SKIP() << "no pseudo-terminal to be had";
  EXPECT_NE(coloured.find(kColouredLine + kColouredQuote), std::string::npos) << coloured;
  const std::string plain =
      error_stream_on_terminal(scratch, {"TERM=xterm", "NO_COLOR=1", kEpoch}, skipped);
  EXPECT_NE(plain.find(kPlainLine + kPlainQuote), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
}

}  // namespace
}  // namespace kora::testing
