// The documents the client has open, by URI, with their text as the client last sent it
// (full text synchronisation), and the mapping between file URIs and paths.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace kora::lsp {

// The path of a file: URI ("file:///a%20b/c.asm" is "/a b/c.asm"); none for another scheme.
std::optional<std::string> path_of_uri(const std::string& uri);
// The file: URI of an absolute path, with the characters a URI may not hold escaped.
std::string uri_of_path(const std::string& path);

class DocumentStore {
 public:
  void open(const std::string& path, std::string text) { texts_[path] = std::move(text); }
  void change(const std::string& path, std::string text) { texts_[path] = std::move(text); }
  void close(const std::string& path) { texts_.erase(path); }
  bool is_open(const std::string& path) const { return texts_.contains(path); }
  const std::string* text(const std::string& path) const;
  // Every open document's text by absolute path.
  const std::map<std::string, std::string>& texts() const { return texts_; }

 private:
  std::map<std::string, std::string> texts_;
};

}  // namespace kora::lsp
