#include "dump/check.h"

namespace kora::dump {

std::vector<objfile::Problem> undeclared_references(const objfile::Module& module) {
  std::vector<objfile::Problem> problems;
  for (const objfile::Content& content : module.contents) {
    if (content.kind == objfile::Content::Kind::ExternalWord &&
        content.reference >= module.references.size()) {
      problems.push_back({content.line, "external word names REF number " +
                                            std::to_string(content.reference) +
                                            ", which no REF field declares"});
    }
  }
  return problems;
}

std::string problem_line(const std::string& file_name, const objfile::Problem& problem,
                         MessageStyle style) {
  return diagnostic_line({file_name, problem.line}, Severity::Error, problem.message, style);
}

}  // namespace kora::dump
