// Fuzz target: the input is what a client sends the language server, framed or not. The
// server runs in-process over an in-memory workspace holding a source, a COPY file and a
// module that hands out a name; besides not crashing, every message it sends back must be
// framed and be JSON-RPC.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/message_framing.h"
#include "lsp/server.h"
#include "platform/memory_platform.h"
#include "round_trip.h"

namespace {

using kora::fuzz::violated;

void check_answers(const std::string& sent) {
  kora::MemoryFileSystem files;
  files.files["sent"] = sent;
  const auto stream = files.open_read("sent");
  kora::lsp::FrameReader reader(*stream);
  for (kora::lsp::Frame frame = reader.next(); frame.kind != kora::lsp::Frame::Kind::End;
       frame = reader.next()) {
    if (frame.kind != kora::lsp::Frame::Kind::Message) violated("an answer badly framed", sent);
    const nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
    if (message.is_discarded() || !message.is_object() || message.value("jsonrpc", "") != "2.0") {
      violated("an answer that is not JSON-RPC", frame.body);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kora::MemoryFileSystem files;
  files.files["in"] = std::string(reinterpret_cast<const char*>(data), size);
  files.files["/w/t.asm"] = "       COPY inc.equ\nSTART  MOV  %VALUE,A\n       JMP  START\n";
  files.files["/w/inc.equ"] = "VALUE  EQU  >12\n";
  files.files["/w/lib/send.asm"] = "       DEF  SEND\nSEND   RET\n";  // a module not open
  std::string sent;
  std::string log;
  {
    kora::StringOutputStream out(sent);
    kora::StringOutputStream err(log);
    const auto in = files.open_read("in");
    kora::lsp::run_language_server(*in, out, err, files);
  }
  check_answers(sent);
  return 0;
}
