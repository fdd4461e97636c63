#include "dump/check.h"

#include <algorithm>

#include "tool/diagnostic_line.h"

namespace kora::dump {

std::vector<objfile::Problem> object_file_problems(const objfile::ObjectFile& file) {
  std::vector<objfile::Problem> problems = file.problems;
  if (problems.empty()) {
    // With every record sound, the REF fields are all there to count.
    std::size_t references = 0;
    for (const objfile::Field& field : file.fields) {
      if (field.tag == '4') ++references;
    }
    for (const objfile::Field& field : file.fields) {
      if (field.tag == 'E' && objfile::hex_word(field.body) >= references) {
        problems.push_back({field.line, "external word names REF number " +
                                            std::to_string(objfile::hex_word(field.body)) +
                                            ", which no REF field declares"});
      }
    }
  }
  // In line order; problems of the file as a whole (line 0) last.
  std::stable_sort(
      problems.begin(), problems.end(),
      [](const objfile::Problem& a, const objfile::Problem& b) { return a.line - 1 < b.line - 1; });
  return problems;
}

std::string problem_line(const std::string& file_name, const objfile::Problem& problem) {
  return diagnostic_line("kora-dump", {file_name, problem.line}, Severity::Error, problem.message);
}

}  // namespace kora::dump
