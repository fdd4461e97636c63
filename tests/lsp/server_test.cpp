// The protocol's life cycle and its answers to messages that are wrong or come too early
// or too late: the server answers with the error and goes on.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include "language_client.h"
#include "lsp/protocol.h"

namespace kora::testing {
namespace {

using lsp::ErrorCode;

int error_code(const json& answer) {
  return answer.is_object() && answer.contains("error") ? answer["error"]["code"].get<int>() : 0;
}

TEST(LanguageServer, AnswersWhatItCannotServeWithTheProtocolsErrors) {
  MemoryFileSystem disk;
  std::string input = framed(request(1, "textDocument/hover"));  // before initialize
  input += framed(initialize_request("/w"));
  input += framed(initialize_request("/w"));  // a second time: answered by id 0 again
  input += "Content-Length: 9\r\n\r\n{not json";
  input += "Content-Type: text\r\n\r\n";
  input += framed(request(2, "no/such/method"));
  input += framed({{"jsonrpc", "1.0"}, {"id", 3}, {"method", "shutdown"}});
  input += framed(request(4, "textDocument/hover", {{"textDocument", 5}}));
  input += framed(notify("no/such/notification"));
  input += framed(notify("$/cancelRequest", {{"id", 2}}));
  input += framed(request(5, "shutdown"));
  input += framed(request(6, "textDocument/hover"));  // after shutdown
  input += framed(notify("exit"));
  input += framed(request(7, "shutdown"));  // after exit: never read
  const ServerRun run = serve_raw(input, disk);

  std::vector<int> codes;
  for (const json& message : run.messages) codes.push_back(error_code(message));
  const std::vector<int> expected = {
      static_cast<int>(ErrorCode::ServerNotInitialized),
      0,  // initialize
      static_cast<int>(ErrorCode::InvalidRequest),
      static_cast<int>(ErrorCode::ParseError),
      static_cast<int>(ErrorCode::ParseError),  // the header without a length
      static_cast<int>(ErrorCode::MethodNotFound),
      static_cast<int>(ErrorCode::InvalidRequest),
      static_cast<int>(ErrorCode::InvalidParams),
      0,  // shutdown
      static_cast<int>(ErrorCode::InvalidRequest),
  };
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(run.answer(1)["id"], 1);
  EXPECT_TRUE(run.answer(3)["id"] == 3);
  EXPECT_TRUE(run.answer(5)["result"].is_null());
  EXPECT_TRUE(run.answer(7).is_null());
  EXPECT_EQ(run.status, 0);
}

TEST(LanguageServer, ExitsWithStatusOneUnlessShutDownFirst) {
  MemoryFileSystem disk;
  EXPECT_EQ(serve({initialize_request("/w"), notify("exit")}, disk).status, 1);
  EXPECT_EQ(serve({notify("exit")}, disk).status, 1);
  // The client went away without a word.
  EXPECT_EQ(serve({initialize_request("/w"), request(1, "shutdown")}, disk).status, 1);
}

TEST(LanguageServer, RefusesAMessageOverTheLimitAndGoesOn) {
  MemoryFileSystem disk;
  const std::string body(lsp::kMaxMessageBytes + 1, ' ');
  std::string input = framed(initialize_request("/w"));
  input += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  input += framed(request(1, "shutdown")) + framed(notify("exit"));
  const ServerRun run = serve_raw(input, disk);
  ASSERT_EQ(run.messages.size(), 3u);
  EXPECT_EQ(error_code(run.messages[1]), static_cast<int>(ErrorCode::InvalidRequest));
  EXPECT_EQ(run.status, 0);
}

// Settings sent in either shape replace the options, and the open source is published again.
TEST(LanguageServer, ReassemblesWithTheSettingsTheClientChangesTo) {
  MemoryFileSystem disk;
  const json text_document = {
      {"uri", "file:///w/t.asm"}, {"languageId", "kora"}, {"version", 1}, {"text", " BYTE 300\n"}};
  for (const json& settings : {json{{"kora", {{"options", {"-w"}}}}}, json{{"options", {"-w"}}}}) {
    std::vector<json> published;
    for (const json& message :
         serve({initialize_request("/w"), notify("initialized"),
                notify("textDocument/didOpen", {{"textDocument", text_document}}),
                notify("workspace/didChangeConfiguration", {{"settings", settings}}),
                notify("workspace/didChangeConfiguration", {{"settings", nullptr}}),
                request(1, "shutdown"), notify("exit")},
               disk)
             .messages) {
      if (message.value("method", "") == "textDocument/publishDiagnostics") {
        published.push_back(message["params"]["diagnostics"]);
      }
    }
    ASSERT_EQ(published.size(), 3u) << settings;
    ASSERT_EQ(published[0].size(), 1u);
    EXPECT_EQ(published[0][0]["severity"], 2) << "the warning of a truncated value";
    EXPECT_EQ(published[1], json::array()) << "-w: no warnings";
    EXPECT_EQ(published[2], json::array()) << "no settings keep the last ones";
  }
}

}  // namespace
}  // namespace kora::testing
