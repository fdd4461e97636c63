// Standard error as the assembler writes it: after what standard output holds, so that the
// two streams keep their order on a terminal, and flushed after each message.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kora {

class ErrorOutput {
 public:
  ErrorOutput(OutputStream& out, OutputStream& err) : out_(out), err_(err) {}

  void write(std::string_view text);
  // "KORA: Fatal error, <what>: <path>", then the abnormal end of the run.
  [[noreturn]] void fatal_file_error(std::string_view what, const std::string& path);

 private:
  OutputStream& out_;
  OutputStream& err_;
};

}  // namespace kora
