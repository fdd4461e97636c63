// The rule the programs share for their standard streams: output that could not be written
// fails the run. A reader that closes the pipe is a write error like a full disk, not a
// signal that ends the program without a word.
#pragma once

#include <functional>
#include <string_view>

namespace kora {

class OutputStream;

// Called first in main: a write to a closed pipe then fails (EPIPE) instead of raising the
// signal that would end the program.
void report_broken_pipes_as_write_errors();

// Runs the program's body and returns its status. An allocation failure anywhere in it ends
// the run with message, one line on standard error after what the streams hold, and status
// 1, instead of an abort; the message is written without asking for memory.
int run_unless_out_of_memory(OutputStream& out, OutputStream& err, const std::function<int()>& body,
                             std::string_view message);

// The exit status once the program has flushed its standard streams: status, or 1 when
// standard output or standard error could not take everything. A failed standard output is
// reported with message, one line, on standard error, in case that still works.
int exit_status_after_output(int status, bool out_failed, bool err_failed,
                             std::string_view message);

}  // namespace kora
