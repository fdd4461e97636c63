#include "objfile/module_sequence.h"

#include "objfile/format.h"
#include "objfile/printable.h"
#include "text/columns.h"

namespace kora::objfile {

ObjectFileReader& ModuleSequenceReader::current() {
  if (!reader_) {
    // A second module begins: the file holds several, so the first module's problems
    // can be named.
    if (modules_.size() == 1) report_held(first_member_);
    const std::size_t offset = first_line_ - 1;
    reader_ = std::make_unique<ObjectFileReader>([this, offset](const Problem& problem) {
      // A problem of a later module as a whole is shown at the module's first line.
      const std::size_t line = problem.line != 0 ? problem.line + offset
                               : offset == 0     ? 0
                                                 : offset + 1;
      held_.push_back({line, problem.message});
    });
  }
  return *reader_;
}

void ModuleSequenceReader::report_held(const std::string& member) {
  for (const Problem& problem : held_) report_(problem, member);
  held_.clear();
}

bool ModuleSequenceReader::take(std::string_view bytes) {
  while (!bytes.empty() && !stopped_) {
    if (at_line_start_) {
      in_trailer_ = bytes.front() == trailer::kStart.front();
      at_line_start_ = false;
    }
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      stopped_ = !current().take(bytes);
      break;
    }
    stopped_ = !current().take(bytes.substr(0, end + 1));
    bytes.remove_prefix(end + 1);
    ++lines_;
    at_line_start_ = true;
    if (in_trailer_ && !stopped_) finish_module();
  }
  return !stopped_;
}

void ModuleSequenceReader::finish_module() {
  ObjectFile file = current().finish();
  const bool sound = reader_->sound();
  const std::size_t offset = first_line_ - 1;
  for (Definition& definition : file.module.definitions) definition.line += offset;
  for (Content& content : file.module.contents) content.line += offset;
  const std::string member = member_name(reader_->identifier(), modules_.size() + 1);
  if (modules_.empty()) {
    first_member_ = member;
  } else {
    report_held(member);
  }
  modules_.push_back({std::move(file), first_line_, sound});
  sound_ = sound_ && sound;
  reader_.reset();
  first_line_ = lines_ + 1;
}

std::vector<SequencedModule> ModuleSequenceReader::finish() {
  // What follows the last trailer line is a module cut short; a file without a byte is one
  // empty module.
  if (reader_ || modules_.empty()) finish_module();
  if (modules_.size() == 1) report_held(std::string());  // a file of one module
  return std::move(modules_);
}

std::string member_name(std::string_view identifier, std::size_t ordinal) {
  const std::string name = without_padding(identifier);
  return name.empty() ? "module " + std::to_string(ordinal) : printable(name);
}

std::string module_label(std::string_view file, std::string_view member) {
  return std::string(file) + "(" + std::string(member) + ")";
}

std::string module_label(std::string_view file, const Module& module) {
  return module_label(file, printable(without_padding(module.identifier)));
}

}  // namespace kora::objfile
