// The protocol's codes and the shapes its answers are built from.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kora::lsp {

using nlohmann::json;

// JSON-RPC's error codes and those the language server protocol adds.
enum class ErrorCode : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
};

inline json error_answer(const json& id, ErrorCode code, const std::string& message) {
  return {{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", static_cast<int>(code)}, {"message", message}}}};
}
inline json result_answer(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}
inline json notification(const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Lines and characters from 0, as the protocol counts them.
inline json position(std::uint32_t line, std::uint32_t character) {
  return {{"line", line}, {"character", character}};
}
inline json range(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
  return {{"start", position(line, start)}, {"end", position(line, end)}};
}
inline json location(const std::string& uri, json where) {
  return {{"uri", uri}, {"range", std::move(where)}};
}

// A request's parameters that do not have the shape the method needs.
struct InvalidParams {
  std::string what;
};

}  // namespace kora::lsp
