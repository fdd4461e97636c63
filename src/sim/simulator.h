// One run of kora-sim: command line, images, the core on the plain board, the run, the
// summary.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kora::sim {

// Exit statuses beside 0 (a requested stop or the state limit) and 1 (bad input).
inline constexpr int kStatusUsage = 2;
inline constexpr int kStatusUndefined = 3;
inline constexpr int kStatusIdleForever = 4;

// Runs kora-sim with the arguments behind the program name; the summary and help go to
// out, messages to err.
int run_simulator(const std::vector<std::string>& args, FileSystem& files, OutputStream& out,
                  OutputStream& err);

}  // namespace kora::sim
