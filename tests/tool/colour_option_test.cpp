// --color=WHEN: its values, and when auto sets the messages in colour.
#include "tool/colour_option.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/memory_platform.h"

namespace kora {
namespace {

TEST(ColourOption, Values) {
  EXPECT_EQ(colour_when("auto"), ColourWhen::Auto);
  EXPECT_EQ(colour_when("always"), ColourWhen::Always);
  EXPECT_EQ(colour_when("never"), ColourWhen::Never);
  for (const char* other : {"", "yes", "ALWAYS", "auto "}) {
    EXPECT_EQ(colour_when(other), std::nullopt) << other;
  }
}

TEST(ColourOption, AutoOnlyWhereATerminalShowsColours) {
  struct Case {
    ColourWhen when;
    bool terminal;
    std::optional<const char*> term;
    std::optional<const char*> no_color;
    bool expected;
  };
  const Case cases[] = {
      {ColourWhen::Auto, true, "xterm", std::nullopt, true},
      {ColourWhen::Auto, false, "xterm", std::nullopt, false},
      // NO_COLOR turns auto off when it is set to anything but the empty text.
      {ColourWhen::Auto, true, "xterm", "1", false},
      {ColourWhen::Auto, true, "xterm", "", true},
      // A terminal that shows no colours, or none named.
      {ColourWhen::Auto, true, "dumb", std::nullopt, false},
      {ColourWhen::Auto, true, std::nullopt, std::nullopt, false},
      // Always and never go by neither the stream nor the environment.
      {ColourWhen::Always, false, std::nullopt, "1", true},
      {ColourWhen::Never, true, "xterm", std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::string sink;
    StringOutputStream err(sink);
    if (c.terminal) err.pass_for_terminal();
    MemoryEnvironment environment;
    if (c.term) environment.variables["TERM"] = *c.term;
    if (c.no_color) environment.variables["NO_COLOR"] = *c.no_color;
    EXPECT_EQ(colour_wanted(c.when, err, environment), c.expected)
        << static_cast<int>(c.when) << ' ' << c.terminal << ' ' << c.term.value_or("(unset)") << ' '
        << c.no_color.value_or("(unset)");
  }
}

}  // namespace
}  // namespace kora
