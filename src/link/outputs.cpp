#include "link/outputs.h"

#include <memory>

namespace kora::link {
bool write_outputs(const std::vector<Output>& outputs, FileAccess& files,
                   Diagnostics& diagnostics) {
  // Every target is checked before anything is written: a staged file exists only for a
  // target that can be replaced. Files dropped on a failure are abandoned.
  std::vector<std::unique_ptr<OutputFile>> staged;
  bool all_staged = true;
  for (const Output& output : outputs) {
    std::string reason;
    staged.push_back(files.stage(output.path, reason));
    if (staged.back()) continue;
    diagnostics.error(output.path, 0, "cannot write: " + reason);
    all_staged = false;
  }
  if (!all_staged) return false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (staged[i]->write(outputs[i].contents) && staged[i]->finish()) continue;
    diagnostics.error(outputs[i].path, 0, "cannot write: " + staged[i]->error());
    return false;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (staged[i]->commit()) continue;
    diagnostics.error(outputs[i].path, 0, "cannot write: " + staged[i]->error());
    return false;
  }
  return true;
}

}  // namespace kora::link
