// The module of an object file as a person reads it: header, external references,
// definitions, the contents as address ranges in rows of 16 bytes with the relocated words
// marked, the trailer's date and time, and a summary.
#pragma once

#include <string>

#include "objfile/module.h"
#include "platform/platform.h"

namespace kora::dump {

// The dump of a file that reads without problems, written to out as it is made.
void dump_object_file(const std::string& file_name, const objfile::ObjectFile& file,
                      OutputStream& out);

}  // namespace kora::dump
