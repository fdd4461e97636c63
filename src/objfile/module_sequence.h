// A file of one or more modules one after another, as `cat` joins object files into a
// library: each module ends with its trailer line. Each module is read by a reader of its
// own as the bytes come, so memory grows with the modules, never with a line, and every
// line a problem or a field names is the line in the whole file. In a file of several
// modules each problem also names its module, so a module's problems are held until the
// module ends (the first module's until a second begins).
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
  // A problem, and the name of its module in a file of several (see `member_name`); the
  // name is empty when the file holds one module.
  using Report = std::function<void(const Problem&, const std::string& member)>;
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
  void report_held(const std::string& member);

  Report report_;
  std::unique_ptr<ObjectFileReader> reader_;  // of the module being read
  std::vector<Problem> held_;                 // of the module not yet named
  std::string first_member_;                  // the first module's name, while its problems wait
  std::vector<SequencedModule> modules_;
  std::size_t lines_ = 0;       // complete lines before the current one
  std::size_t first_line_ = 1;  // of the module being read
  bool at_line_start_ = true;
  bool in_trailer_ = false;  // the current line begins as a trailer line does
  bool stopped_ = false;
  bool sound_ = true;
};

// A module of a file of several: its identifier, or "module 2" (lower case, which no
// identifier is) when its header could not be read.
std::string member_name(std::string_view identifier, std::size_t ordinal);

// "io.lib(PUTS)": a module of a file of several, named by its file and its member name.
std::string module_label(std::string_view file, std::string_view member);
std::string module_label(std::string_view file, const Module& module);

}  // namespace kora::objfile
