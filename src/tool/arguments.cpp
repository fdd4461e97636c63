#include "tool/arguments.h"

namespace kora {

std::optional<Argument> ArgumentScanner::next() {
  if (index_ == args_.size()) return std::nullopt;
  const std::size_t index = index_++;
  const std::string_view text = args_[index];
  if (!options_ended_ && text == "--") {
    options_ended_ = true;
    return next();
  }
  if (options_ended_ || !text.starts_with('-')) {
    if (place_ == OptionPlace::BeforeOperands) options_ended_ = true;
    return Argument{text, false, text, std::nullopt, index};
  }
  Argument option{text, true, text, std::nullopt, index};
  if (text.starts_with("--")) {
    if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
      option.name = text.substr(0, equals);
      option.value = text.substr(equals + 1);
    }
  }
  return option;
}

std::optional<std::string_view> ArgumentScanner::value_of(const Argument& option) {
  if (option.value) return option.value;
  if (index_ == args_.size()) return std::nullopt;
  return args_[index_++];
}

}  // namespace kora
