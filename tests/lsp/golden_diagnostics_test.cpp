// The diagnostics the server publishes for every golden case are the messages that
// `kora --diagnostics=gnu` gives for the same source and options: the same files, lines,
// severities and texts, notes as related information, columns where the stream has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "language_client.h"
#include "platform/disk_platform.h"
#include "support/assembly_run.h"
#include "support/program_run.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

struct Published {
  std::vector<std::string> lines;    // "FILE:LINE: error: TEXT", a note as "... note: ..."
  std::vector<std::string> columns;  // "FILE:LINE:COLUMN" of every diagnostic and note
};

// A fatal error is an error to the editor.
std::string severity_class(const std::string& gnu) {
  return gnu == "warning" ? "warning" : "error";
}

Published expected_from_gnu(const std::string& stream) {
  static const std::regex kLine(
      R"(^(.+?):([0-9]+)(?::([0-9]+))?: (error|warning|note|fatal error): (.*)$)");
  Published expected;
  for (const std::string& line : lines_of(stream)) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;
    const std::string severity = m[4] == "note" ? "note" : severity_class(m[4]);
    expected.lines.push_back(m[1].str() + ":" + m[2].str() + ": " + severity + ": " + m[5].str());
    if (m[3].matched) expected.columns.push_back(m[1].str() + ":" + m[2].str() + ":" + m[3].str());
  }
  return expected;
}

std::string place_of(const std::string& root, const json& location_uri, const json& where) {
  const std::string path = location_uri.get<std::string>().substr(std::string("file://").size());
  return fs::path(path).lexically_relative(root).string() + ":" +
         std::to_string(where["start"]["line"].get<int>() + 1);
}

Published published_by_server(const std::string& root, const ServerRun& run) {
  std::map<std::string, json> last;
  for (const json& message : run.messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics") {
      last[message["params"]["uri"]] = message["params"]["diagnostics"];
    }
  }
  Published published;
  for (const auto& [uri, diagnostics] : last) {
    for (const json& d : diagnostics) {
      const std::string place = place_of(root, uri, d["range"]);
      published.lines.push_back(place + ": " + (d["severity"] == 2 ? "warning" : "error") + ": " +
                                d["message"].get<std::string>());
      published.columns.push_back(place + ":" +
                                  std::to_string(d["range"]["start"]["character"].get<int>() + 1));
      for (const json& note : d.value("relatedInformation", json::array())) {
        const json& range = note["location"]["range"];
        const std::string note_place = place_of(root, note["location"]["uri"], range);
        published.lines.push_back(note_place + ": note: " + note["message"].get<std::string>());
        published.columns.push_back(note_place + ":" +
                                    std::to_string(range["start"]["character"].get<int>() + 1));
      }
    }
  }
  return published;
}

class GoldenDiagnostics : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenDiagnostics, EqualTheGnuStream) {
  const fs::path dir = fs::path(KORA_GOLDEN_DIR) / GetParam();
  const std::string root = dir.lexically_normal().string();
  std::map<std::string, std::string> inputs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("expected.") && name != "args")
      inputs[name] = read_disk_file(entry.path());
  }
  std::vector<std::string> options;
  std::vector<std::string> sources;
  bool options_ended = false;
  for (const std::string& arg : lines_of(read_disk_file(dir / "args"))) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && arg.starts_with("-")) {
      if (arg != "--diagnostics=gnu") options.push_back(arg);
    } else {
      options_ended = true;
      sources.push_back(arg);
    }
  }
  for (const std::string& source : sources) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--diagnostics=gnu", "--", source});
    const Published expected = expected_from_gnu(run_kora(inputs, args).err);

    const std::string file = source.find('.') == std::string::npos ? source + ".asm" : source;
    DiskFileSystem disk;
    const ServerRun run =
        serve({initialize_request(root, {{"options", options}}), notify("initialized"),
               notify("textDocument/didOpen", {{"textDocument",
                                                {{"uri", "file://" + root + "/" + file},
                                                 {"languageId", "kora"},
                                                 {"version", 1},
                                                 {"text", inputs[file]}}}}),
               request(1, "shutdown"), notify("exit")},
              disk);
    Published published = published_by_server(root, run);
    std::vector<std::string> want = expected.lines;
    std::sort(want.begin(), want.end());
    std::sort(published.lines.begin(), published.lines.end());
    EXPECT_EQ(published.lines, want) << source;
    for (const std::string& column : expected.columns) {
      EXPECT_NE(std::find(published.columns.begin(), published.columns.end(), column),
                published.columns.end())
          << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenDiagnostics,
                         ::testing::ValuesIn(subdirectory_names(KORA_GOLDEN_DIR)),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kora::testing
