// The files a link writes: refused when two of them, or one of them and an input, are the
// same file, and replaced all together or not at all, as far as the file system allows.
#pragma once

#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/options.h"
#include "platform/platform.h"

namespace kora::link {

// False, with an error for each, when an output (the image, the map, the symbol file) is an
// earlier one or an input: an object file, a library, or with --symbols the BASE.sym beside
// an object file. Files are compared as files: "rom.hex", "./rom.hex", a symbolic or a hard link
// to it are all the same file. Special files (a terminal, /dev/null) are written in place
// and may take every output.
bool outputs_are_distinct(const LinkOptions& options, FileSystem& files, Diagnostics& diagnostics);

struct Output {
  std::string path;
  std::string contents;
};

// Stages every output (a directory in the way, a missing or unwritable directory are
// reported for each), then writes and closes every one, and only then moves them into place
// in order. A failure before the first move leaves every target as it was (a special file
// keeps what it was sent); a move that fails after an earlier one succeeded leaves the
// earlier output replaced (no file system moves two files at once), which is why the image
// comes last.
bool write_outputs(const std::vector<Output>& outputs, FileSystem& files, Diagnostics& diagnostics);

}  // namespace kora::link
