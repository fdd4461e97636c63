#include "tool/colour_option.h"

#include "platform/platform.h"

namespace kora {

std::optional<ColourWhen> colour_when(std::string_view value) {
  if (value == "auto") return ColourWhen::Auto;
  if (value == "always") return ColourWhen::Always;
  if (value == "never") return ColourWhen::Never;
  return std::nullopt;
}

bool colour_wanted(ColourWhen when, const OutputStream& err, const Environment& environment) {
  switch (when) {
    case ColourWhen::Always: return true;
    case ColourWhen::Never: return false;
    case ColourWhen::Auto: break;
  }
  const std::optional<std::string> term = environment.variable("TERM");
  const std::optional<std::string> no_color = environment.variable("NO_COLOR");
  return err.terminal() && term && !term->empty() && *term != "dumb" &&
         (!no_color || no_color->empty());
}

}  // namespace kora
