#include "platform/standard_streams.h"

#include <signal.h>
#include <unistd.h>

#include <new>

#include "platform/platform.h"

namespace kora {

void report_broken_pipes_as_write_errors() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

int run_unless_out_of_memory(OutputStream& out, OutputStream& err, const std::function<int()>& body,
                             std::string_view message) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    out.flush();
    err.flush();
    [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
    return 1;
  }
}

int exit_status_after_output(int status, bool out_failed, bool err_failed,
                             std::string_view message) {
  if (out_failed) {
    // Whether the line gets out does not change the outcome.
    [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
  }
  return out_failed || err_failed ? 1 : status;
}

}  // namespace kora
