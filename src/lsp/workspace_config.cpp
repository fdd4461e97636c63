#include "lsp/workspace_config.h"

#include <toml++/toml.h>

#include <nlohmann/json.hpp>

namespace kora::lsp {
namespace {

void take_strings(const nlohmann::json& from, const char* key, std::vector<std::string>& into,
                  std::string& problem) {
  const auto found = from.find(key);
  if (found == from.end()) return;
  if (!found->is_array()) {
    problem += std::string(key) + " is not a list of strings; ";
    return;
  }
  for (const nlohmann::json& item : *found) {
    if (item.is_string()) {
      into.push_back(item.get<std::string>());
    } else {
      problem += std::string(key) + " holds an entry that is not a string; ";
    }
  }
}

void take_strings(const toml::table& from, const char* key, std::vector<std::string>& into,
                  std::string& problem) {
  const toml::node* node = from.get(key);
  if (node == nullptr) return;
  const toml::array* list = node->as_array();
  if (list == nullptr) {
    problem += std::string(key) + " is not a list of strings; ";
    return;
  }
  for (const toml::node& item : *list) {
    if (const auto* text = item.as_string()) {
      into.push_back(text->get());
    } else {
      problem += std::string(key) + " holds an entry that is not a string; ";
    }
  }
}

}  // namespace

WorkspaceConfig config_from_json(const nlohmann::json& options) {
  WorkspaceConfig config;
  if (!options.is_object()) return config;
  take_strings(options, "options", config.options, config.problem);
  take_strings(options, "includeDirs", config.include_dirs, config.problem);
  return config;
}

WorkspaceConfig config_from_toml(const std::string& text) {
  WorkspaceConfig config;
  try {
    const toml::table table = toml::parse(text);
    take_strings(table, "options", config.options, config.problem);
    take_strings(table, "include-dirs", config.include_dirs, config.problem);
  } catch (const toml::parse_error& error) {
    config.problem = std::string(kConfigFileName) + ":" +
                     std::to_string(error.source().begin.line) + ": " +
                     std::string(error.description());
  }
  return config;
}

WorkspaceConfig load_workspace_config(const nlohmann::json& initialization_options,
                                      FileSystem& files, const std::string& root) {
  if (initialization_options.is_object()) return config_from_json(initialization_options);
  std::string text;
  std::string reason;
  const bool read = read_blocks(
      files, root + "/" + kConfigFileName,
      [&](std::string_view block) {
        text.append(block);
        return true;
      },
      reason);
  return read ? config_from_toml(text) : WorkspaceConfig{};
}

}  // namespace kora::lsp
