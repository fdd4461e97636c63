// The module of an object file as a person reads it: header, external references,
// definitions, the contents as address ranges in rows of 16 bytes with the relocated words
// marked, the trailer's date and time, and a summary.
#pragma once

#include <cstddef>
#include <string>

#include "objfile/object_file.h"

namespace kora::dump {

// The dump of a file that reads without problems.
std::string dump_object_file(const std::string& file_name, const objfile::ObjectFile& file,
                             std::size_t record_count);

}  // namespace kora::dump
