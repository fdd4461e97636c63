#include "driver/dependency_file.h"

#include <algorithm>

namespace kora {
namespace {

constexpr std::size_t kMaxColumn = 75;

// Appends a name, separated from what the line already holds by a blank, or continuing
// on a new line when the name would pass the last column; column counts the line so far.
void append_name(std::string& text, std::size_t& column, const std::string& name) {
  if (column != 0) {
    if (column + 1 + name.size() > kMaxColumn) {
      text += " \\\n";
      column = 0;
    }
    text += ' ';
    ++column;
  }
  text += name;
  column += name.size();
}

}  // namespace

std::string make_quoted(const std::string& name, MakePosition position) {
  std::string quoted;
  std::size_t backslashes = 0;
  for (const char c : name) {
    const bool escaped = c == ' ' || c == '\t' || c == '#' || c == ':' || c == '*' || c == '?' ||
                         c == '[' || (c == '%' && position == MakePosition::Target);
    if (escaped) {
      // Backslashes before the character would otherwise escape each other instead of it.
      quoted.append(backslashes + 1, '\\');
    } else if (c == '$') {
      quoted += '$';
    }
    backslashes = c == '\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  return quoted;
}

std::string dependency_text(const std::vector<std::string>& targets, const std::string& source,
                            const std::vector<std::string>& copy_files) {
  std::vector<std::string> extra;
  for (const std::string& file : copy_files) {
    if (file != source && std::find(extra.begin(), extra.end(), file) == extra.end()) {
      extra.push_back(file);
    }
  }
  std::string text;
  std::size_t column = 0;
  for (const std::string& target : targets) {
    append_name(text, column, make_quoted(target, MakePosition::Target));
  }
  text += ':';
  ++column;
  append_name(text, column, make_quoted(source, MakePosition::Prerequisite));
  for (const std::string& file : extra) {
    append_name(text, column, make_quoted(file, MakePosition::Prerequisite));
  }
  text += '\n';
  for (const std::string& file : extra) {
    text += '\n' + make_quoted(file, MakePosition::Target) + ":\n";
  }
  return text;
}

}  // namespace kora
