// The language server: the protocol's life cycle (initialize, initialized, shutdown,
// exit), the dispatch of requests and notifications to the features, and the errors the
// protocol answers malformed, unknown or untimely messages with.
#pragma once

#include <map>
#include <set>
#include <string>

#include "lsp/message_framing.h"
#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace kora::lsp {

class LanguageServer {
 public:
  // Answers go to out; what the server has to say for itself (a bad configuration) to log.
  LanguageServer(OutputStream& out, OutputStream& log, FileSystem& files);

  void handle(const Frame& frame);
  bool exited() const { return exited_; }
  // 0 after shutdown and exit, 1 when the client exits (or leaves) without shutdown.
  int exit_status() const { return exited_ && shut_down_ ? 0 : 1; }

 private:
  enum class State { Uninitialized, Running, ShutDown };

  void handle_message(const json& message);
  void handle_request(const json& id, const std::string& method, const json& params);
  void handle_notification(const std::string& method, const json& params);
  json initialize(const json& params);
  json answer_request(const std::string& method, const json& params);
  void open_document(const json& params);
  void change_document(const json& params);
  void close_document(const json& params);
  // New settings: the configuration read again and every open document assembled with it.
  void change_configuration(const json& params);
  // Publishes the diagnostics of each source assembled, clearing those a file no longer has
  // and those of the sources no longer assembled on their own.
  void publish(const Workspace::Reassembled& reassembled);
  void clear_published(const std::string& source);
  void find_root_from(const std::string& document);
  // The configuration of the root; what is wrong with it goes to the log.
  void load_config();
  void send(const json& message);

  OutputStream& out_;
  OutputStream& log_;
  Workspace workspace_;
  json initialization_options_;
  bool root_known_ = false;
  State state_ = State::Uninitialized;
  bool shut_down_ = false;
  bool exited_ = false;
  // The files each source's last diagnostics were published on, by absolute path.
  std::map<std::string, std::set<std::string>> published_;
};

// Serves the client on in and out until it exits or the input ends; the exit status.
int run_language_server(InputStream& in, OutputStream& out, OutputStream& log, FileSystem& files);

}  // namespace kora::lsp
