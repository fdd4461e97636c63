// The server's answers, each made from what the assembly of a document found. One feature
// a file: publish_diagnostics, document_symbols, hover, navigation (definition,
// references, rename), completion, listing_hints (inlay hints or code lenses) and
// semantic_tokens.
#pragma once

#include <map>
#include <string>

#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace kora::lsp {

// A request that cannot be answered as asked; the server answers it with the error.
struct RequestError {
  ErrorCode code;
  std::string message;
};

// The diagnostics of an assembly by the absolute path of the file they concern.
std::map<std::string, json> diagnostics_by_file(const Workspace& workspace,
                                                const AssemblyFacts& facts);

json document_symbols(const Workspace& workspace, const std::string& path);

json hover(const Workspace& workspace, const std::string& path, std::uint32_t line,
           std::uint32_t character);

// A REF name leads to the DEF or SDEF of it in another source: an open one, else one of the
// workspace's closed sources, which are assembled for it.
json definition(Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character);
json references(const Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character, bool include_declaration);
// Throws RequestError when the name cannot be renamed or the new name would clash.
json rename(const Workspace& workspace, const std::string& path, std::uint32_t line,
            std::uint32_t character, const std::string& new_name);

json completion(const Workspace& workspace, const std::string& path, std::uint32_t line,
                std::uint32_t character);

json listing_hints(const Workspace& workspace, const std::string& path, std::uint32_t first_line,
                   std::uint32_t last_line);
// The same as code lenses, for the clients without inlay hints.
json listing_lenses(const Workspace& workspace, const std::string& path);

// The token types in the order the legend gives them to the client.
json semantic_token_legend();
json semantic_tokens(const Workspace& workspace, const std::string& path);

}  // namespace kora::lsp
