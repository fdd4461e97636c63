#include "driver/error_output.h"

#include "driver/fatal_error.h"

namespace kora {

void ErrorOutput::write(std::string_view text) {
  out_.flush();
  err_.write(text);
  err_.flush();
}

void ErrorOutput::fatal_file_error(std::string_view what, const std::string& path) {
  write("KORA: Fatal error, " + std::string(what) + ": " + path + "\n");
  throw FatalError();
}

}  // namespace kora
