#include "platform/program_main.h"

#include "platform/disk_platform.h"
#include "platform/standard_streams.h"

namespace kora {

int run_program_main(int argc, char** argv, const StreamFailureLines& lines,
                     const ProgramBody& body) {
  report_broken_pipes_as_write_errors();
  FdOutputStream out(1);
  FdOutputStream err(2);
  DiskFileSystem files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = run_unless_out_of_memory(
      out, err, [&] { return body(args, files, out, err); }, lines.out_of_memory);
  const bool out_failed = !out.flush();
  const bool err_failed = !err.flush();
  return exit_status_after_output(status, out_failed, err_failed, lines.output_failed);
}

}  // namespace kora
