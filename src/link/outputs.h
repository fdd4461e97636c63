// The files a link writes: replaced all together or not at all, as far as the file system
// allows.
#pragma once

#include <string>
#include <vector>

#include "link/diagnostics.h"
#include "link/file_access.h"

namespace kora::link {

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
bool write_outputs(const std::vector<Output>& outputs, FileAccess& files, Diagnostics& diagnostics);

}  // namespace kora::link
