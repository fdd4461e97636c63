// Check mode: every record of an object file verified, one message line per problem.
#pragma once

#include <string>
#include <vector>

#include "objfile/object_file.h"

namespace kora::dump {

// The problems of the records and the trailer line, and external words naming a REF
// number the file does not declare; in line order.
std::vector<objfile::Problem> object_file_problems(const objfile::ObjectFile& file);

// "kora-dump: FILE:LINE: error: MESSAGE" (without ":LINE" for the file as a whole).
std::string problem_line(const std::string& file_name, const objfile::Problem& problem);

}  // namespace kora::dump
