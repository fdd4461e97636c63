// The command-line conventions the three programs share.
#include "tool/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kora {
namespace {

// Every argument the scanner hands out: "-x" for an option, "-x=v" for one with a value
// after '=', "(file)" for an operand. A value taken from the next argument shows as "<v>".
std::vector<std::string> scanned(const std::vector<std::string>& args, OptionPlace place,
                                 std::string_view valued = "") {
  std::vector<std::string> seen;
  ArgumentScanner scanner(args, place);
  while (const std::optional<Argument> argument = scanner.next()) {
    if (!argument->option) {
      seen.push_back("(" + std::string(argument->text) + ")");
      continue;
    }
    std::string text(argument->name);
    if (argument->value) text += "=" + std::string(*argument->value);
    if (argument->name == valued && !argument->value) {
      const std::optional<std::string_view> value = scanner.value_of(*argument);
      text += value ? "<" + std::string(*value) + ">" : "<none>";
    }
    seen.push_back(text);
  }
  return seen;
}

using Seen = std::vector<std::string>;

TEST(Arguments, OptionsAnywhere) {
  EXPECT_EQ(scanned({"a", "-o", "b", "--map=x.map", "c"}, OptionPlace::Anywhere),
            (Seen{"(a)", "-o", "(b)", "--map=x.map", "(c)"}));
  // "--" ends the options and is not handed out; a second "--" is a file.
  EXPECT_EQ(scanned({"-c", "--", "-d", "--", "--x=1"}, OptionPlace::Anywhere),
            (Seen{"-c", "(-d)", "(--)", "(--x=1)"}));
  // An empty argument is a file; a lone "-" is an option for the program to make sense of.
  EXPECT_EQ(scanned({"", "-"}, OptionPlace::Anywhere), (Seen{"()", "-"}));
}

TEST(Arguments, OptionsBeforeOperands) {
  // The first file ends the options, as "--" does.
  EXPECT_EQ(scanned({"-l", "--deps", "t", "-x", "--"}, OptionPlace::BeforeOperands),
            (Seen{"-l", "--deps", "(t)", "(-x)", "(--)"}));
  EXPECT_EQ(scanned({"-", "--", "-l"}, OptionPlace::BeforeOperands), (Seen{"-", "(-l)"}));
}

TEST(Arguments, ValuesAfterTheEqualsSignOrAsTheNextArgument) {
  // Only a long option has a value after '='; the first '=' splits it.
  EXPECT_EQ(scanned({"--base=>F0", "-o=x", "--a=b=c", "--e="}, OptionPlace::Anywhere),
            (Seen{"--base=>F0", "-o=x", "--a=b=c", "--e="}));
  // The next argument is the value, whatever it looks like, even "--".
  EXPECT_EQ(scanned({"-o", "--", "-o", "-c", "f", "-o"}, OptionPlace::Anywhere, "-o"),
            (Seen{"-o<-->", "-o<-c>", "(f)", "-o<none>"}));
}

TEST(Arguments, HelpAndVersion) {
  const std::vector<std::string> args = {"--help", "--version", "--help=x", "-h"};
  ArgumentScanner scanner(args, OptionPlace::Anywhere);
  const Argument help = *scanner.next();
  const Argument version = *scanner.next();
  const Argument help_with_value = *scanner.next();
  const Argument h = *scanner.next();
  EXPECT_TRUE(help.asks_help());
  EXPECT_FALSE(help.asks_version());
  EXPECT_TRUE(version.asks_version());
  // A value is the program's to refuse.
  EXPECT_TRUE(help_with_value.asks_help());
  EXPECT_EQ(help_with_value.value, "x");
  EXPECT_FALSE(h.asks_help());
  EXPECT_FALSE(scanner.next());
}

}  // namespace
}  // namespace kora
