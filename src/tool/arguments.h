// The command-line conventions of the three programs. An argument that begins with '-' is
// an option (a lone "-" too; each program says what it means), "--" ends the options, a
// long option takes a value after '=' ("--base=0x100") or as the next argument, and
// --help and --version ask for the help text or the version instead of a run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kora {

inline constexpr std::string_view kHelpOption = "--help";
inline constexpr std::string_view kVersionOption = "--version";

struct Argument {
  std::string_view text;  // as given
  bool option = false;    // false for an operand: a file name
  // An option's name: the text up to the '=' of a long option ("--base"), else the text.
  std::string_view name;
  std::optional<std::string_view> value;  // what follows that '='
  std::size_t index = 0;                  // its place among the arguments, from 0

  bool asks_help() const { return name == kHelpOption; }
  bool asks_version() const { return name == kVersionOption; }
};

// Where a program takes its options: before the first operand (which ends them, as "--"
// does), or anywhere among the operands.
enum class OptionPlace { BeforeOperands, Anywhere };

class ArgumentScanner {
 public:
  // The arguments must outlive the scanner and what it hands out.
  ArgumentScanner(const std::vector<std::string>& args, OptionPlace place)
      : args_(args), place_(place) {}

  // The next argument, nullopt behind the last. A "--" that ends the options is not handed
  // out.
  std::optional<Argument> next();
  // The value of the option just read: after its '=', else the next argument whatever it
  // looks like; nullopt when the arguments end first.
  std::optional<std::string_view> value_of(const Argument& option);

 private:
  const std::vector<std::string>& args_;
  OptionPlace place_;
  std::size_t index_ = 0;
  bool options_ended_ = false;
};

}  // namespace kora
