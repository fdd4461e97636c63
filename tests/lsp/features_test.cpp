// Requests against the bundled example, opened as an editor opens it, with the answers
// worked out from its source and its listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "language_client.h"
#include "lsp/protocol.h"
#include "platform/disk_platform.h"

namespace kora::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kRoot = fs::path(KORA_EXAMPLES_DIR).parent_path().lexically_normal().string();
const std::string kMonitor = "file://" + kRoot + "/examples/monitor.asm";
const std::string kPorts = "file://" + kRoot + "/examples/ports.equ";

json at(int line, int character) {
  return {{"textDocument", {{"uri", kMonitor}}},
          {"position", {{"line", line}, {"character", character}}}};
}

json open_monitor(const std::string& text) {
  return notify("textDocument/didOpen",
                {{"textDocument",
                  {{"uri", kMonitor}, {"languageId", "kora"}, {"version", 1}, {"text", text}}}});
}

ServerRun serve_example(const std::vector<json>& requests, std::string text = "") {
  if (text.empty()) text = read_file(fs::path(KORA_EXAMPLES_DIR) / "monitor.asm");
  std::vector<json> messages = {initialize_request(kRoot), notify("initialized"),
                                open_monitor(text)};
  messages.insert(messages.end(), requests.begin(), requests.end());
  messages.push_back(request(999, "shutdown"));
  messages.push_back(notify("exit"));
  DiskFileSystem disk;
  return serve(messages, disk);
}

json range_of(int line, int start, int end) {
  return {{"start", {{"line", line}, {"character", start}}},
          {"end", {{"line", line}, {"character", end}}}};
}

TEST(Features, AnswerFromTheAssemblyOfTheExample) {
  json references_params = at(98, 16);  // LEDPRT in "MOVP %0,LEDPRT"
  references_params["context"] = {{"includeDeclaration", true}};
  json inlay = {{"textDocument", {{"uri", kMonitor}}}, {"range", range_of(45, 0, 0)}};
  inlay["range"]["end"]["line"] = 49;
  json rename_clash = at(65, 1);  // RXQ
  rename_clash["newName"] = "RAMEND1";
  json rename_ok = at(98, 16);
  rename_ok["newName"] = "LEDOUT";
  const ServerRun run = serve_example({
      request(1, "textDocument/hover", at(35, 2)),
      request(2, "textDocument/definition", at(98, 16)),
      request(3, "textDocument/references", references_params),
      request(4, "textDocument/documentSymbol", {{"textDocument", {{"uri", kMonitor}}}}),
      request(5, "textDocument/inlayHint", inlay),
      request(6, "textDocument/rename", rename_clash),
      request(7, "textDocument/rename", rename_ok),
      request(8, "textDocument/completion", at(98, 7)),
      request(9, "textDocument/completion", at(98, 12)),
      request(10, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kMonitor}}}}),
      request(11, "textDocument/hover", at(98, 8)),
      request(12, "textDocument/codeLens", {{"textDocument", {{"uri", kMonitor}}}}),
  });
  EXPECT_EQ(run.diagnostics(kMonitor), json::array());

  EXPECT_EQ(run.answer(1)["result"]["contents"]["value"],
            "**VERSN** = >0102 (258), absolute\n\ndefined at examples/monitor.asm:36; 1 reference");
  // Through the COPY file: "LEDPRT EQU  P6" is its line 11.
  EXPECT_EQ(run.answer(2)["result"], json({{"uri", kPorts}, {"range", range_of(10, 0, 6)}}));
  // The map's line: defined at A0011, used on lines 99, 168, 170, 225 and 228.
  std::vector<std::string> places;
  const json found = run.answer(3)["result"];
  for (const json& place : found) {
    places.push_back(place["uri"].get<std::string>().substr(kRoot.size() + 7) + ":" +
                     std::to_string(place["range"]["start"]["line"].get<int>() + 1) + ":" +
                     std::to_string(place["range"]["start"]["character"].get<int>() + 1));
  }
  EXPECT_EQ(places, (std::vector<std::string>{
                        "/examples/ports.equ:11:1", "/examples/monitor.asm:99:16",
                        "/examples/monitor.asm:168:13", "/examples/monitor.asm:170:15",
                        "/examples/monitor.asm:225:25", "/examples/monitor.asm:228:21"}));

  std::map<std::string, std::pair<int, std::string>> symbols;
  const json outline = run.answer(4)["result"];
  for (const json& symbol : outline) {
    symbols[symbol["name"].get<std::string>() + "@" +
            std::to_string(symbol["range"]["start"]["line"].get<int>() + 1)] = {
        symbol["kind"].get<int>(), symbol["detail"].get<std::string>()};
  }
  EXPECT_EQ(symbols["LINTAB@47"], (std::pair<int, std::string>{12, ">F800"}));
  EXPECT_EQ(symbols["VERSN@36"], (std::pair<int, std::string>{14, "EQU >0102"}));
  EXPECT_EQ(symbols["LOGPUT@35"], (std::pair<int, std::string>{11, "REF"}));
  EXPECT_EQ(symbols["RESET@32"], (std::pair<int, std::string>{24, "DEF"}));
  EXPECT_EQ(symbols["BANNER@34"], (std::pair<int, std::string>{24, "SDEF"}));
  EXPECT_FALSE(symbols.contains("LEDPRT@11")) << "a symbol of the COPY file is its own";

  // The listing's columns: AORG's address, then four bytes to a line as the listing has them.
  const json hints = run.answer(5)["result"];
  ASSERT_EQ(hints.size(), 5u);
  EXPECT_EQ(hints[0]["label"], "F800");
  EXPECT_EQ(hints[1]["position"], json({{"line", 46}, {"character", 0}}));
  EXPECT_EQ(hints[1]["label"], "F800 000204070A0D1013");
  // A client without inlay hints (this one has none) gets them as code lenses.
  EXPECT_TRUE(run.answer(0)["result"]["capabilities"].contains("codeLensProvider"));
  const json lenses = run.answer(12)["result"];
  const auto lens = std::find_if(lenses.begin(), lenses.end(), [](const json& lens) {
    return lens["range"]["start"]["line"] == 46;
  });
  ASSERT_NE(lens, lenses.end());
  EXPECT_EQ((*lens)["command"]["title"], "F800 000204070A0D1013");

  EXPECT_EQ(run.answer(6)["error"]["code"], static_cast<int>(lsp::ErrorCode::RequestFailed));
  const json changes = run.answer(7)["result"]["changes"];
  EXPECT_EQ(changes[kPorts], json::array({{{"range", range_of(10, 0, 6)}, {"newText", "LEDOUT"}}}));
  EXPECT_EQ(changes[kMonitor].size(), 5u);

  const auto labels = [](const json& items) {
    std::set<std::string> names;
    for (const json& item : items)
      names.insert(item["label"].get<std::string>() + " " + item["detail"].get<std::string>());
    return names;
  };
  EXPECT_TRUE(labels(run.answer(8)["result"]).contains("EQU directive"));
  EXPECT_FALSE(labels(run.answer(8)["result"]).contains("BAUD >000C"));
  EXPECT_TRUE(labels(run.answer(9)["result"]).contains("BAUD >000C"));
  EXPECT_TRUE(labels(run.answer(9)["result"]).contains("R10 register"));

  // "       TITL 'TANK LEVEL MONITOR'": a directive, then a string.
  const json data = run.answer(10)["result"]["data"];
  EXPECT_EQ(std::vector<int>(data.begin(), data.begin() + 10),
            (std::vector<int>{0, 7, 4, 2, 0, 0, 5, 20, 6, 0}));

  EXPECT_EQ(run.answer(11)["result"]["contents"]["value"].get<std::string>().substr(0, 8),
            "**MOVP**");
}

TEST(Features, PublishTheMessagesOfAChangeAndClearThemWhenMended) {
  const std::string text = read_file(fs::path(KORA_EXAMPLES_DIR) / "monitor.asm");
  const auto change = [](const std::string& new_text) {
    return notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kMonitor}, {"version", 2}}},
                   {"contentChanges", json::array({{{"text", new_text}}})}});
  };
  std::string broken = text;
  broken.replace(broken.find("MOVP %0,LEDPRT"), 14, "MOVV %0,NOSUCH");
  const ServerRun run = serve_example({change(broken)});
  std::vector<json> published;
  for (const json& message : run.messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"]["uri"] == kMonitor) {
      published.push_back(message["params"]["diagnostics"]);
    }
  }
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0], json::array());
  ASSERT_EQ(published[1].size(), 1u);
  EXPECT_EQ(published[1][0]["message"], "Invalid opcode MOVV");
  EXPECT_EQ(published[1][0]["range"]["start"]["line"], 98);

  const ServerRun mended = serve_example({change(broken), change(text)});
  EXPECT_EQ(mended.diagnostics(kMonitor), json::array());
}

TEST(Features, ACopyFileOpenedFirstAnswersFromTheSourceThatReadsIt) {
  const auto open = [](const std::string& uri, const char* name) {
    return notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", uri},
                     {"languageId", "kora"},
                     {"version", 1},
                     {"text", read_file(fs::path(KORA_EXAMPLES_DIR) / name)}}}});
  };
  const auto hover_in_ports = [](int id, int line) {
    return request(
        id, "textDocument/hover",
        {{"textDocument", {{"uri", kPorts}}}, {"position", {{"line", line}, {"character", 1}}}});
  };
  DiskFileSystem disk;
  const ServerRun run =
      serve({initialize_request(kRoot), notify("initialized"), open(kPorts, "ports.equ"),
             open(kMonitor, "monitor.asm"), hover_in_ports(1, 10), hover_in_ports(2, 53),
             request(3, "shutdown"), notify("exit")},
            disk);
  EXPECT_EQ(run.answer(1)["result"]["contents"]["value"],
            "**LEDPRT** = >0106 (262), register\n\ndefined at examples/ports.equ:11; 5 references");
  EXPECT_EQ(run.answer(2)["result"]["contents"]["value"],
            "**COUNT** = >000A (10), register\n\ndefined at examples/ports.equ:54; 8 references");
}

}  // namespace
}  // namespace kora::testing
