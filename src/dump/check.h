// Check mode: what the record reader does not see of a file, and the message line of a
// problem.
#pragma once

#include <string>
#include <vector>

#include "objfile/module.h"
#include "tool/diagnostic_line.h"

namespace kora::dump {

// External words naming a REF number the module does not declare, in line order; the
// module is one of a file whose records are all sound.
std::vector<objfile::Problem> undeclared_references(const objfile::Module& module);

// "FILE:LINE: error: MESSAGE" (without ":LINE" for the file as a whole).
std::string problem_line(const std::string& file_name, const objfile::Problem& problem,
                         MessageStyle style);

}  // namespace kora::dump
