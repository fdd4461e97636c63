#include "lsp/document_store.h"

#include "text/hex.h"

namespace kora::lsp {
namespace {

constexpr std::string_view kFileScheme = "file://";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool kept_in_uri(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> path_of_uri(const std::string& uri) {
  if (!uri.starts_with(kFileScheme)) return std::nullopt;
  std::string_view rest = std::string_view(uri).substr(kFileScheme.size());
  // file://host/path: only the local host is a path here.
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 &&
        hex_value(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return path;
}

std::string uri_of_path(const std::string& path) {
  std::string uri(kFileScheme);
  for (const char c : path) {
    if (kept_in_uri(c)) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      append_hex(uri, static_cast<unsigned char>(c), 2);
    }
  }
  return uri;
}

const std::string* DocumentStore::text(const std::string& path) const {
  const auto found = texts_.find(path);
  return found == texts_.end() ? nullptr : &found->second;
}

}  // namespace kora::lsp
