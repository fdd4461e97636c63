#include "lsp/workspace_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/memory_platform.h"

namespace kora::lsp {
namespace {

using nlohmann::json;

TEST(WorkspaceConfig, FromTheClientElseFromTheTomlAtTheRoot) {
  MemoryFileSystem files;
  files.files["/w/kora-lsp.toml"] = "options = [\"-w\"]\ninclude-dirs = [\"inc\", \"lib\"]\n";
  const WorkspaceConfig from_file = load_workspace_config(nullptr, files, "/w");
  EXPECT_EQ(from_file.options, std::vector<std::string>{"-w"});
  EXPECT_EQ(from_file.include_dirs, (std::vector<std::string>{"inc", "lib"}));
  EXPECT_EQ(from_file.problem, "");

  const WorkspaceConfig from_client =
      load_workspace_config({{"options", {"-x"}}, {"includeDirs", json::array()}}, files, "/w");
  EXPECT_EQ(from_client.options, std::vector<std::string>{"-x"});
  EXPECT_TRUE(from_client.include_dirs.empty());

  EXPECT_TRUE(load_workspace_config(nullptr, files, "/elsewhere").options.empty());
}

TEST(WorkspaceConfig, SaysWhatIsWrongAndKeepsWhatIsRight) {
  const WorkspaceConfig broken = config_from_toml("options = [\"-w\"\n");
  EXPECT_TRUE(broken.options.empty());
  EXPECT_EQ(broken.problem.rfind("kora-lsp.toml:", 0), 0u) << broken.problem;

  const WorkspaceConfig mixed = config_from_json({{"options", {"-w", 3}}, {"includeDirs", "inc"}});
  EXPECT_EQ(mixed.options, std::vector<std::string>{"-w"});
  EXPECT_TRUE(mixed.include_dirs.empty());
  EXPECT_NE(mixed.problem.find("options holds an entry that is not a string"), std::string::npos);
  EXPECT_NE(mixed.problem.find("includeDirs is not a list of strings"), std::string::npos);

  const WorkspaceConfig toml_mixed = config_from_toml("include-dirs = \"inc\"\n");
  EXPECT_NE(toml_mixed.problem.find("include-dirs is not a list of strings"), std::string::npos);
}

}  // namespace
}  // namespace kora::lsp
