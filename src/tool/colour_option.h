// --color=WHEN, which the programs share: whether their messages on standard error are set
// in a terminal's colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kora {

class Environment;
class OutputStream;

inline constexpr std::string_view kColourOption = "--color";

enum class ColourWhen : std::uint8_t { Auto, Always, Never };

// "auto", "always" or "never"; nullopt for any other value.
std::optional<ColourWhen> colour_when(std::string_view value);

// Always, never, or for auto only where a terminal shows the colours: when err is a
// terminal, TERM names one other than "dumb", and NO_COLOR is not set or empty.
bool colour_wanted(ColourWhen when, const OutputStream& err, const Environment& environment);

}  // namespace kora
