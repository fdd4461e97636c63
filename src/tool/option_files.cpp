#include "tool/option_files.h"

#include <string_view>

namespace kora {
namespace {

constexpr char kOptionFileMark = '@';
// Far more than any layout needs.
constexpr std::size_t kLargestOptionFile = 1 << 20;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

class Expander {
 public:
  Expander(FileSystem& files, ExpandedArguments& result) : files_(files), result_(result) {}

  // One argument written at origin: an "@FILE" is replaced by what FILE holds.
  bool take(const std::string& argument, const ArgumentOrigin& origin) {
    if (argument.size() < 2 || argument.front() != kOptionFileMark) {
      result_.args.push_back(argument);
      result_.origins.push_back(origin);
      return true;
    }
    return read(argument.substr(1), origin);
  }

 private:
  bool read(const std::string& path, const ArgumentOrigin& origin) {
    const FileIdentity identity = files_.identify(path);
    const std::string key = identity.key.empty() ? path : identity.key;
    for (const std::string& open : open_) {
      if (open == key) return fail(origin, "option file '" + path + "' includes itself");
    }
    std::string text;
    std::string reason;
    if (!read_whole_file(files_, path, kLargestOptionFile, text, reason)) {
      // An option file named on the command line is the file the message is about.
      if (origin.file.empty()) return fail({path, 0}, "cannot read option file: " + reason);
      return fail(origin, "cannot read option file '" + path + "': " + reason);
    }
    open_.push_back(key);
    const bool sound = split(text, path);
    open_.pop_back();
    return sound;
  }

  bool split(std::string_view text, const std::string& path) {
    std::size_t line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '\n') ++line;
      if (is_blank(c)) {
        ++i;
      } else if (c == '#') {
        while (i < text.size() && text[i] != '\n') ++i;
      } else {
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i]) && text[i] != '#') ++i;
        if (!take(std::string(text.substr(start, i - start)), {path, line})) return false;
      }
    }
    return true;
  }

  bool fail(ArgumentOrigin at, std::string message) {
    result_.error_at = std::move(at);
    result_.error = std::move(message);
    return false;
  }

  FileSystem& files_;
  ExpandedArguments& result_;
  std::vector<std::string> open_;  // the option files being read, outermost first
};

}  // namespace

ExpandedArguments expand_option_files(const std::vector<std::string>& args, FileSystem& files) {
  ExpandedArguments result;
  Expander expander(files, result);
  bool options_ended = false;
  for (const std::string& argument : args) {
    if (options_ended) {
      result.args.push_back(argument);
      result.origins.push_back({});
      continue;
    }
    options_ended = argument == "--";
    if (!expander.take(argument, {})) break;
  }
  return result;
}

}  // namespace kora
