// The language server's round trip for a keystroke: one didChange of the bundled example,
// the whole assembler run again on it and its diagnostics published. The aim is 10 ms.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "lsp/server.h"
#include "platform/memory_platform.h"

namespace {

using nlohmann::json;

std::string read_example(const char* name) {
  std::ifstream in(std::string(KORA_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

kora::lsp::Frame message(const json& body) {
  return {kora::lsp::Frame::Kind::Message, body.dump()};
}

void BM_ChangeOfTheExamplePublished(benchmark::State& state) {
  kora::MemoryFileSystem files;
  files.files["/w/examples/ports.equ"] = read_example("ports.equ");
  const std::string text = read_example("monitor.asm");
  const std::string uri = "file:///w/examples/monitor.asm";
  std::string sent;
  std::string log;
  kora::StringOutputStream out(sent);
  kora::StringOutputStream err(log);
  kora::lsp::LanguageServer server(out, err, files);
  server.handle(
      message({{"jsonrpc", "2.0"},
               {"id", 0},
               {"method", "initialize"},
               {"params", {{"rootUri", "file:///w"}, {"capabilities", json::object()}}}}));
  server.handle(
      message({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params",
                {{"textDocument",
                  {{"uri", uri}, {"languageId", "kora"}, {"version", 1}, {"text", text}}}}}}));
  // Two versions in turn, each a change: a character typed into a comment and taken out.
  std::string typed = text;
  typed.insert(typed.find("version 1.2"), "x");
  const kora::lsp::Frame changes[2] = {
      message({{"jsonrpc", "2.0"},
               {"method", "textDocument/didChange"},
               {"params",
                {{"textDocument", {{"uri", uri}, {"version", 2}}},
                 {"contentChanges", json::array({{{"text", typed}}})}}}}),
      message({{"jsonrpc", "2.0"},
               {"method", "textDocument/didChange"},
               {"params",
                {{"textDocument", {{"uri", uri}, {"version", 3}}},
                 {"contentChanges", json::array({{{"text", text}}})}}}}),
  };
  std::size_t n = 0;
  for (auto _ : state) {
    server.handle(changes[n++ % 2]);
    sent.clear();
  }
}
BENCHMARK(BM_ChangeOfTheExamplePublished)->Unit(benchmark::kMillisecond);

}  // namespace
