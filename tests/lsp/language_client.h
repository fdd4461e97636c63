// A small client of the language server in the tests: messages framed into one input
// stream, the server run on it in-process, and what it sent back read as messages.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/message_framing.h"
#include "lsp/server.h"
#include "platform/memory_platform.h"

namespace kora::testing {

using nlohmann::json;

inline std::string framed(const json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline json request(int id, const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
inline json notify(const std::string& method, json params = json::object()) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}
inline json initialize_request(const std::string& root, json options = nullptr) {
  json params = {{"rootUri", "file://" + root}, {"capabilities", json::object()}};
  if (!options.is_null()) params["initializationOptions"] = std::move(options);
  return request(0, "initialize", std::move(params));
}

struct ServerRun {
  int status = 0;
  std::vector<json> messages;  // everything the server sent, in order
  std::string log;

  // The answer to the request with this id; null when there is none.
  json answer(int id) const {
    for (const json& message : messages) {
      if (message.contains("id") && message["id"] == id) return message;
    }
    return nullptr;
  }
  // The last diagnostics published for the URI; null when none were.
  json diagnostics(const std::string& uri) const {
    json found;
    for (const json& message : messages) {
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri) {
        found = message["params"]["diagnostics"];
      }
    }
    return found;
  }
};

// Runs the server on the raw input stream, over the files of disk.
inline ServerRun serve_raw(const std::string& input, FileSystem& disk) {
  MemoryFileSystem streams;
  streams.files["in"] = input;
  std::string output;
  ServerRun run;
  {
    StringOutputStream out(output);
    StringOutputStream log(run.log);
    run.status = lsp::run_language_server(*streams.open_read("in"), out, log, disk);
  }
  streams.files["out"] = output;
  const std::unique_ptr<InputStream> sent = streams.open_read("out");
  lsp::FrameReader reader(*sent);
  for (lsp::Frame frame = reader.next(); frame.kind != lsp::Frame::Kind::End;
       frame = reader.next()) {
    run.messages.push_back(json::parse(frame.body));
  }
  return run;
}

inline ServerRun serve(const std::vector<json>& messages, FileSystem& disk) {
  std::string input;
  for (const json& message : messages) input += framed(message);
  return serve_raw(input, disk);
}

}  // namespace kora::testing
