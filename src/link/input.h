// The modules of a link: each object file read, checked record by record and interpreted,
// with the base address that placement gives its relocatable section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "objfile/module.h"
#include "platform/platform.h"

namespace kora::link {

struct InputModule {
  std::string path;
  objfile::Module module;
  std::uint16_t base = 0;  // set by placement
};

// Reads every file in order and reports each one that cannot be read and every problem of
// every record, with its line. The result is complete only when nothing was reported.
std::vector<InputModule> read_modules(const std::vector<std::string>& paths, FileSystem& files,
                                      Diagnostics& diagnostics);

}  // namespace kora::link
