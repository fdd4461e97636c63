#include "driver/output_files.h"

#include "driver/assembler.h"

namespace kora {
namespace {

constexpr const char* kExtensions[] = {".mpo", ".lst", ".d"};
constexpr OutputKind kKinds[] = {OutputKind::Object, OutputKind::Listing, OutputKind::Dependencies};

}  // namespace

OutputStream& OutputFiles::open(OutputKind kind) {
  Output& output = slot(kind);
  output.path = as_.file.base_name + kExtensions[static_cast<std::size_t>(kind)];
  output.file = as_.platform.files.open_write(output.path);
  if (!output.file) as_.fatal_file_error("can't open", output.path);
  return *output.file;
}

void OutputFiles::commit() {
  for (const OutputKind kind : kKinds) {
    Output& output = slot(kind);
    if (!output.file) continue;
    const bool committed = output.file->commit();
    output.file.reset();
    if (!committed) fail_commit(kind);
  }
}

void OutputFiles::fail_commit(OutputKind kind) {
  switch (kind) {
    case OutputKind::Object: as_.diag.report_error(ERR_OBJECT_WRITE); break;
    case OutputKind::Listing: as_.diag.report_error(ERR_LIST_WRITE); break;
    case OutputKind::Dependencies: as_.fatal_file_error("can't write", path(kind));
  }
}

void OutputFiles::abandon() {
  for (Output& output : outputs_) output.file.reset();
}

}  // namespace kora
