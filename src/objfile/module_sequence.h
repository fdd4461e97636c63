// A file of one or more modules one after another, as `cat` joins object files into a
// library: each module ends with its trailer line. Each module is read by a reader of its
// own as the bytes come, so memory grows with the modules, never with a line, and every
// line a problem or a field names is the line in the whole file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objfile/module.h"

namespace kora::objfile {

struct SequencedModule {
  ObjectFile file;  // whole when sound; its lines are those of the whole file
  std::size_t first_line = 1;
  bool sound = true;
};

class ModuleSequenceReader {
 public:
  using Report = ObjectFileReader::Report;
  explicit ModuleSequenceReader(Report report) : report_(std::move(report)) {}

  // The next bytes of the file; false once the reader wants no more.
  bool take(std::string_view bytes);
  // The end of the file: every module, in file order. A file without a byte is one module,
  // which reports the empty file.
  std::vector<SequencedModule> finish();
  // True when every module read without a problem.
  bool sound() const { return sound_; }

 private:
  ObjectFileReader& current();
  void finish_module();

  Report report_;
  std::unique_ptr<ObjectFileReader> reader_;  // of the module being read
  std::vector<SequencedModule> modules_;
  std::size_t lines_ = 0;       // complete lines before the current one
  std::size_t first_line_ = 1;  // of the module being read
  bool at_line_start_ = true;
  bool in_trailer_ = false;  // the current line begins as a trailer line does
  bool stopped_ = false;
  bool sound_ = true;
};

// "io.lib(PUTS)": a module of a file of several, named by its file and its identifier.
std::string module_label(std::string_view file, const Module& module);

}  // namespace kora::objfile
