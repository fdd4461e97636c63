// How the workspace's sources are assembled: the option groups and include directories
// a command line would give, from the client's initializationOptions or, when it gives
// none, from kora-lsp.toml at the workspace root.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora::lsp {

inline constexpr char kConfigFileName[] = "kora-lsp.toml";

struct WorkspaceConfig {
  std::vector<std::string> options;       // option groups as on the command line: "-w"
  std::vector<std::string> include_dirs;  // as --include-dir takes them
  // What was wrong with the configuration, for the client's log; "" when nothing.
  std::string problem;
};

// {"options": ["-w"], "includeDirs": ["inc"]}; entries of the wrong type are reported in
// problem and left out.
WorkspaceConfig config_from_json(const nlohmann::json& options);
// options = ["-w"] and include-dirs = ["inc"] in the TOML text.
WorkspaceConfig config_from_toml(const std::string& text);
// initializationOptions when the client gave an object, else kora-lsp.toml in root, else
// the defaults.
WorkspaceConfig load_workspace_config(const nlohmann::json& initialization_options,
                                      FileSystem& files, const std::string& root);

}  // namespace kora::lsp
