#include "lsp/server.h"

#include <filesystem>

#include "lsp/features.h"
#include "tool/version.h"

namespace kora::lsp {
namespace {

std::string document_path(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::optional<std::string> path = path_of_uri(uri);
  if (!path) throw InvalidParams{"not a file: URI: " + uri};
  return std::filesystem::path(*path).lexically_normal().string();
}

std::uint32_t line_of(const json& params) {
  return params.at("position").at("line").get<std::uint32_t>();
}
std::uint32_t character_of(const json& params) {
  return params.at("position").at("character").get<std::uint32_t>();
}

json capabilities(const json& client) {
  // Columns are counted in bytes: with UTF-8 offered the client counts the same way, and
  // for the ASCII of a source UTF-16 counts alike.
  std::string encoding = "utf-16";
  const json* offered = nullptr;
  if (client.is_object() && client.contains("general") && client["general"].is_object() &&
      client["general"].contains("positionEncodings")) {
    offered = &client["general"]["positionEncodings"];
  }
  if (offered != nullptr && offered->is_array()) {
    for (const json& name : *offered) {
      if (name == "utf-8") encoding = "utf-8";
    }
  }
  json offered_capabilities = {
      {"positionEncoding", encoding},
      {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentSymbolProvider", true},
      {"renameProvider", true},
      {"completionProvider", json::object()},
      {"inlayHintProvider", true},
      {"semanticTokensProvider", {{"legend", semantic_token_legend()}, {"full", true}}}};
  // The live listing as code lenses for a client that shows no inlay hints.
  const bool inlay_hints = client.is_object() && client.contains("textDocument") &&
                           client["textDocument"].is_object() &&
                           client["textDocument"].contains("inlayHint");
  if (!inlay_hints) offered_capabilities["codeLensProvider"] = json::object();
  return offered_capabilities;
}

}  // namespace

LanguageServer::LanguageServer(OutputStream& out, OutputStream& log, FileSystem& files)
    : out_(out), log_(log), workspace_(files) {}

void LanguageServer::send(const json& message) {
  write_frame(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void LanguageServer::handle(const Frame& frame) {
  switch (frame.kind) {
    case Frame::Kind::BadHeader:
      send(error_answer(nullptr, ErrorCode::ParseError,
                        "message header without a valid Content-Length"));
      return;
    case Frame::Kind::TooLarge:
      send(
          error_answer(nullptr, ErrorCode::InvalidRequest,
                       "message over the limit of " + std::to_string(kMaxMessageBytes) + " bytes"));
      return;
    case Frame::Kind::End: return;
    case Frame::Kind::Message: break;
  }
  const json message = json::parse(frame.body, nullptr, false);
  if (message.is_discarded()) {
    send(error_answer(nullptr, ErrorCode::ParseError, "message is not JSON"));
    return;
  }
  handle_message(message);
}

void LanguageServer::handle_message(const json& message) {
  const bool has_id = message.is_object() && message.contains("id");
  const json id = has_id && (message["id"].is_number_integer() || message["id"].is_string())
                      ? message["id"]
                      : json();
  if (!message.is_object() || message.value("jsonrpc", json()) != "2.0" ||
      (has_id && id.is_null())) {
    send(error_answer(id, ErrorCode::InvalidRequest, "not a JSON-RPC 2.0 message"));
    return;
  }
  if (!message.contains("method")) return;  // an answer to a request of ours: none are sent
  if (!message["method"].is_string()) {
    if (has_id) send(error_answer(id, ErrorCode::InvalidRequest, "method is not a string"));
    return;
  }
  const std::string method = message["method"].get<std::string>();
  const json params = message.value("params", json::object());
  if (has_id) {
    handle_request(id, method, params);
  } else {
    handle_notification(method, params);
  }
}

void LanguageServer::handle_request(const json& id, const std::string& method, const json& params) {
  if (state_ == State::Uninitialized && method != "initialize") {
    send(error_answer(id, ErrorCode::ServerNotInitialized, "initialize comes first"));
    return;
  }
  if (state_ == State::ShutDown) {
    send(error_answer(id, ErrorCode::InvalidRequest, "the server is shut down"));
    return;
  }
  try {
    if (method == "initialize") {
      if (state_ != State::Uninitialized) {
        send(error_answer(id, ErrorCode::InvalidRequest, "initialize was sent before"));
        return;
      }
      send(result_answer(id, initialize(params)));
      state_ = State::Running;
    } else if (method == "shutdown") {
      state_ = State::ShutDown;
      shut_down_ = true;
      send(result_answer(id, nullptr));
    } else {
      send(result_answer(id, answer_request(method, params)));
    }
  } catch (const RequestError& error) {
    send(error_answer(id, error.code, error.message));
  } catch (const InvalidParams& error) {
    send(error_answer(id, ErrorCode::InvalidParams, error.what));
  } catch (const json::exception& error) {
    send(error_answer(id, ErrorCode::InvalidParams, error.what()));
  }
}

json LanguageServer::answer_request(const std::string& method, const json& params) {
  if (method == "textDocument/documentSymbol") {
    return document_symbols(workspace_, document_path(params));
  }
  if (method == "textDocument/hover") {
    return hover(workspace_, document_path(params), line_of(params), character_of(params));
  }
  if (method == "textDocument/definition") {
    return definition(workspace_, document_path(params), line_of(params), character_of(params));
  }
  if (method == "textDocument/references") {
    const bool declaration =
        params.value("context", json::object()).value("includeDeclaration", false);
    return references(workspace_, document_path(params), line_of(params), character_of(params),
                      declaration);
  }
  if (method == "textDocument/rename") {
    return rename(workspace_, document_path(params), line_of(params), character_of(params),
                  params.at("newName").get<std::string>());
  }
  if (method == "textDocument/completion") {
    return completion(workspace_, document_path(params), line_of(params), character_of(params));
  }
  if (method == "textDocument/inlayHint") {
    const json& where = params.at("range");
    return listing_hints(workspace_, document_path(params),
                         where.at("start").at("line").get<std::uint32_t>(),
                         where.at("end").at("line").get<std::uint32_t>());
  }
  if (method == "textDocument/codeLens") return listing_lenses(workspace_, document_path(params));
  if (method == "textDocument/semanticTokens/full") {
    return semantic_tokens(workspace_, document_path(params));
  }
  throw RequestError{ErrorCode::MethodNotFound, "unknown method " + method};
}

void LanguageServer::handle_notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown, notifications other than exit are dropped.
  if (state_ != State::Running) return;
  try {
    if (method == "textDocument/didOpen") {
      open_document(params);
    } else if (method == "textDocument/didChange") {
      change_document(params);
    } else if (method == "textDocument/didClose") {
      close_document(params);
    } else if (method == "workspace/didChangeConfiguration") {
      change_configuration(params);
    }
  } catch (const InvalidParams& error) {
    log_.write("kora-lsp: " + method + ": " + error.what + "\n");
  } catch (const json::exception& error) {
    log_.write("kora-lsp: " + method + ": " + error.what() + "\n");
  }
  log_.flush();
}

json LanguageServer::initialize(const json& params) {
  std::optional<std::string> root;
  if (params.contains("rootUri") && params["rootUri"].is_string()) {
    root = path_of_uri(params["rootUri"].get<std::string>());
  }
  if (!root && params.contains("workspaceFolders") && params["workspaceFolders"].is_array() &&
      !params["workspaceFolders"].empty()) {
    root = path_of_uri(params["workspaceFolders"][0].at("uri").get<std::string>());
  }
  if (!root && params.contains("rootPath") && params["rootPath"].is_string()) {
    root = params["rootPath"].get<std::string>();
  }
  initialization_options_ = params.value("initializationOptions", json());
  if (root) {
    workspace_.set_root(std::filesystem::path(*root).lexically_normal().string());
    root_known_ = true;
    load_config();
  }
  return {{"capabilities", capabilities(params.value("capabilities", json::object()))},
          {"serverInfo", {{"name", "kora-lsp"}, {"version", std::string(kVersion)}}}};
}

void LanguageServer::find_root_from(const std::string& document) {
  if (root_known_) return;
  root_known_ = true;
  workspace_.set_root(std::filesystem::path(document).parent_path().string());
  load_config();
}

void LanguageServer::load_config() {
  workspace_.set_config(
      load_workspace_config(initialization_options_, workspace_.files(), workspace_.root()));
  if (!workspace_.config().problem.empty()) {
    log_.write("kora-lsp: " + workspace_.config().problem + "\n");
    log_.flush();
  }
}

void LanguageServer::open_document(const json& params) {
  const std::string path = document_path(params);
  find_root_from(path);
  workspace_.documents().open(path, params.at("textDocument").at("text").get<std::string>());
  publish(workspace_.reassemble(path));
}

void LanguageServer::change_document(const json& params) {
  const std::string path = document_path(params);
  if (!workspace_.documents().is_open(path)) throw InvalidParams{"not open: " + path};
  const json& changes = params.at("contentChanges");
  if (!changes.is_array() || changes.empty()) throw InvalidParams{"no contentChanges"};
  // Full synchronisation: the last change holds the whole text.
  workspace_.documents().change(path, changes.back().at("text").get<std::string>());
  publish(workspace_.reassemble(path));
}

void LanguageServer::close_document(const json& params) {
  const std::string path = document_path(params);
  workspace_.documents().close(path);
  clear_published(path);
  workspace_.forget(path);
  // The sources that read it as a COPY file read it from disk now.
  publish(workspace_.reassemble(path));
}

void LanguageServer::change_configuration(const json& params) {
  // The settings of the server's section, or settings that are its options themselves; a
  // client that sends none (they are pulled in that protocol) has kora-lsp.toml read again.
  const json settings = params.value("settings", json());
  if (settings.is_object() && settings.contains("kora") && settings["kora"].is_object()) {
    initialization_options_ = settings["kora"];
  } else if (settings.is_object() &&
             (settings.contains("options") || settings.contains("includeDirs"))) {
    initialization_options_ = settings;
  }
  load_config();
  std::vector<std::string> open;
  for (const auto& [path, text] : workspace_.documents().texts()) open.push_back(path);
  for (const std::string& path : open) publish(workspace_.reassemble(path));
}

void LanguageServer::clear_published(const std::string& source) {
  for (const std::string& file : published_[source]) {
    send(notification("textDocument/publishDiagnostics",
                      {{"uri", uri_of_path(file)}, {"diagnostics", json::array()}}));
  }
  published_.erase(source);
}

void LanguageServer::publish(const Workspace::Reassembled& reassembled) {
  for (const std::string& source : reassembled.dropped) clear_published(source);
  for (const std::string& source : reassembled.assembled) {
    const AssemblyFacts* facts = workspace_.facts_of_source(source);
    if (facts == nullptr) continue;
    std::set<std::string> now;
    for (auto& [file, diagnostics] : diagnostics_by_file(workspace_, *facts)) {
      now.insert(file);
      send(notification("textDocument/publishDiagnostics",
                        {{"uri", uri_of_path(file)}, {"diagnostics", std::move(diagnostics)}}));
    }
    for (const std::string& file : published_[source]) {
      if (now.contains(file)) continue;
      send(notification("textDocument/publishDiagnostics",
                        {{"uri", uri_of_path(file)}, {"diagnostics", json::array()}}));
    }
    published_[source] = std::move(now);
  }
}

int run_language_server(InputStream& in, OutputStream& out, OutputStream& log, FileSystem& files) {
  LanguageServer server(out, log, files);
  FrameReader reader(in);
  for (;;) {
    const Frame frame = reader.next();
    if (frame.kind == Frame::Kind::End) break;
    server.handle(frame);
    if (server.exited() || out.error()) break;
  }
  return server.exit_status();
}

}  // namespace kora::lsp
