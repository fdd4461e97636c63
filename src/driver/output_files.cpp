#include "driver/output_files.h"

#include "driver/diagnostics.h"
#include "driver/error_output.h"
#include "driver/file_state.h"

namespace kora {
namespace {

constexpr const char* kExtensions[] = {".mpo", ".lst", ".d", ".sym"};
constexpr OutputKind kKinds[] = {OutputKind::Object, OutputKind::Listing, OutputKind::Dependencies,
                                 OutputKind::Symbols};

}  // namespace

void OutputFiles::start_source(const std::string& path) {
  source_identity_ = files_.identify(path).key;
  input_identities_.insert(source_identity_);
}

OutputStream& OutputFiles::open(OutputKind kind) {
  Output& output = slot(kind);
  output.path = file_.base_name + kExtensions[static_cast<std::size_t>(kind)];
  output.identity = files_.identify(output.path).key;
  output.file = files_.open_write(output.path);
  // A file that cannot be opened is compared too, so that the message says why it would
  // have been refused anyway.
  if (!output.file || !output.file->in_place()) refuse_if_taken(output);
  if (!output.file) errors_.fatal_file_error("can't open", output.path);
  return *output.file;
}

void OutputFiles::refuse_if_taken(const Output& output) const {
  const std::string& identity = output.identity;
  if (identity.empty()) return;
  if (identity == source_identity_)
    errors_.fatal_file_error("output file is the source", output.path);
  if (input_identities_.count(identity) != 0) {
    errors_.fatal_file_error("output file is an input", output.path);
  }
  if (written_identities_.count(identity) != 0) {
    errors_.fatal_file_error("two sources write the same output", output.path);
  }
  for (const Output& other : outputs_) {
    if (&other != &output && other.replaces() && other.identity == identity) {
      errors_.fatal_file_error("two outputs are the same file", output.path);
    }
  }
}

void OutputFiles::copy_file_opened(const std::string& path) {
  const std::string identity = files_.identify(path).key;
  if (identity.empty()) return;
  input_identities_.insert(identity);
  for (const Output& output : outputs_) {
    if (output.replaces() && output.identity == identity) {
      errors_.fatal_file_error("output file is an input", output.path);
    }
  }
}

void OutputFiles::commit() {
  for (const OutputKind kind : kKinds) {
    Output& output = slot(kind);
    if (!output.file) continue;
    const bool replaced = !output.file->in_place();
    const bool committed = output.file->commit();
    output.file.reset();
    if (!committed) fail_commit(kind);
    // The file at the path is a new one now.
    if (replaced) written_identities_.insert(files_.identify(output.path).key);
  }
}

void OutputFiles::fail_commit(OutputKind kind) {
  switch (kind) {
    case OutputKind::Object: diag_.report_error(ERR_OBJECT_WRITE, Culprit{}); break;
    case OutputKind::Listing: diag_.report_error(ERR_LIST_WRITE, Culprit{}); break;
    case OutputKind::Dependencies:
    case OutputKind::Symbols: errors_.fatal_file_error("can't write", path(kind));
  }
}

void OutputFiles::remove(OutputKind kind) {
  Output& output = slot(kind);
  if (!output.file) return;
  const bool replaced = !output.file->in_place();
  const bool removed = output.file->remove();
  output.file.reset();
  if (!removed) errors_.fatal_file_error("can't remove", output.path);
  // Still this source's output: a later source of the run may not write it either.
  if (replaced) written_identities_.insert(files_.identify(output.path).key);
}

void OutputFiles::abandon() {
  for (Output& output : outputs_) output.file.reset();
}

}  // namespace kora
