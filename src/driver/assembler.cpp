#include "driver/assembler.h"

#include <cstdio>

#include "driver/dependency_file.h"
#include "output/symbol_file.h"
#include "platform/memory_platform.h"
#include "tool/diagnostic_line.h"
#include "tool/version.h"

namespace kora {

Assembler::Assembler(Platform& world)
    : platform_(world),
      errors_(world.out, world.err),
      diag_(pass_, scan_),
      symbols_(diag_),
      outputs_(world.files, file_, errors_, diag_),
      reader_(world.files, options_, pass_, scan_, outputs_, errors_, diag_),
      names_(scan_, symbols_, diag_, pass_, location_, reader_.line_numbers()),
      expr_(scan_, names_, notes_, diag_, pass_),
      listing_(pass_, options_, location_, scan_, reader_.line_numbers(), file_, world.out),
      printer_(listing_, pass_, reader_, scan_, symbols_, options_, errors_),
      object_(diag_, file_),
      emitter_(pass_, location_, object_, listing_, symbols_, notes_, file_),
      xref_(listing_, symbols_, pass_),
      encoder_(scan_, expr_, emitter_, notes_, location_, pass_, diag_),
      locations_(scan_, expr_, location_, emitter_, listing_, diag_),
      data_(scan_, expr_, location_, emitter_, listing_, notes_, pass_, diag_),
      symbol_directives_(scan_, expr_, names_, data_, listing_, pass_, file_, diag_),
      directive_parts_{locations_, data_, symbol_directives_, reader_, listing_},
      stmt_(reader_, scan_, names_, symbols_, notes_, encoder_, emitter_, directive_parts_,
            listing_, location_, pass_, diag_, printer_) {}

int Assembler::end_abnormally() {
  outputs_.abandon();
  errors_.write("KORA: Abnormal termination\n");
  return 1;
}

int Assembler::run(const std::vector<std::string>& args) {
  // What the scan prints comes after the banner, which --version leaves out (its line is all
  // it prints) and so does --quiet.
  std::string scan_messages;
  CommandLine command_line;
  {
    StringOutputStream scan_output(scan_messages);
    command_line = parse_command_line(args, scan_output);
  }
  if (command_line.instead != RunInstead::Version && !command_line.options.opt_quiet) {
    errors_.write("VORTAN8 Assembler, Version " + std::string(kVersion) +
                  "\nCopyright (c) 2026 the KORA authors. MIT License.\n\n");
  }
  errors_.write(scan_messages);
  if (command_line.instead == RunInstead::Help) {
    print_long_help(platform_.out);
    return 0;
  }
  if (command_line.instead == RunInstead::Version) {
    print_version(platform_.out);
    return 0;
  }
  if (command_line.sources.empty()) {
    print_usage(platform_.err);
    return 1;
  }
  options_ = command_line.options;
  // A user who watches standard error sees the source line of each message.
  printer_.show_gnu_lines_as(
      {colour_wanted(options_.opt_colour, platform_.err, platform_.environment),
       options_.opt_diagnostics_caret || platform_.err.terminal()});
  bool any_failed = false;
  try {
    for (const std::string& source : command_line.sources) {
      assemble_file(source);
      any_failed = any_failed || source_failed();
    }
  } catch (const FatalDiagnostic& fatal) {
    // The message goes to standard output, not into the listing.
    options_.opt_listing = false;
    printer_.print_error_line(fatal.reported);
    return end_abnormally();
  } catch (const FatalError&) {
    return end_abnormally();
  }
  // Assembly errors fail the run, so that a build does not go on with fallback encodings.
  return any_failed ? 1 : 0;
}

bool Assembler::source_failed() const {
  return diag_.error_count() > 0 || (options_.opt_werror && diag_.warning_count() > 0);
}

void Assembler::reset_file_state() {
  file_.date_time_text = platform_.clock.date_time_text();
  diag_.start_file();
  listing_.start_file();
  file_.program_id = "NO$IDT  ";
  file_.idt_seen = false;
  emitter_.start_file();
  notes_.start_file();
}

bool Assembler::split_base_name(const std::string& argument) {
  // The extension is looked for in the last path component only, so a dot in a
  // directory name does not cut the base name.
  const std::size_t slash = argument.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = argument.find('.', name_start);
  file_.base_name = argument.substr(0, dot);
  return dot == std::string::npos;
}

void Assembler::assemble_file(const std::string& argument) {
  symbols_.free_symbol_tree();
  reset_file_state();
  const bool no_extension = split_base_name(argument);
  const std::string source_path = no_extension ? file_.base_name + ".asm" : argument;
  auto source = platform_.files.open_read(source_path);
  if (!source) errors_.fatal_file_error("can't open", source_path);
  outputs_.start_source(source_path);
  reader_.open_source(std::move(source), source_path);
  if (options_.opt_object) object_.open(outputs_.open(OutputKind::Object));
  if (options_.opt_listing) listing_.open(outputs_.open(OutputKind::Listing));
  // Without an object file or a listing nothing was written that could depend on the source.
  if (options_.opt_deps && (options_.opt_object || options_.opt_listing)) {
    outputs_.open(OutputKind::Dependencies);
  }
  if (options_.opt_symbols) outputs_.open(OutputKind::Symbols);
  if (!options_.opt_quiet) errors_.write(source_path + "\n");
  run_pass_one();
  run_pass_two();
  finish_file();
}

ListOptions Assembler::list_options() const {
  const Options& o = options_;
  return {o.opt_byte, o.opt_data,        o.opt_reduced_xref, o.opt_text,
          o.opt_xref, o.opt_no_warnings, o.opt_line_numbers};
}

void Assembler::start_pass() {
  location_.start_pass();
  emitter_.start_pass();
  reader_.start_pass();
}

void Assembler::run_pass_one() {
  pass_.begin_pass_one(list_options());
  start_pass();
  stmt_.assemble_pass();
  reader_.leave_lines();
}

void Assembler::run_pass_two() {
  pass_.begin_pass_two(list_options());
  emitter_.begin_pass_two();
  listing_.begin_pass_two();
  notes_.begin_pass_two();
  reader_.rewind_source();
  start_pass();
  stmt_.assemble_pass();
  reader_.leave_lines();
  reader_.check_source_still_there();
}

void Assembler::finish_file() {
  object_.obj_write_trailer();
  char summary[96];
  const int length = std::snprintf(
      summary, sizeof summary, "Assembly complete %u Errors %u Warnings\n",
      static_cast<unsigned>(diag_.error_count()), static_cast<unsigned>(diag_.warning_count()));
  const bool failed = source_failed();
  if (!options_.opt_quiet) {
    errors_.write(summary);
  } else if (failed) {
    // Quiet about a source only while it succeeds; then the summary says which one failed.
    errors_.write(reader_.source_path() + "\n" + summary);
  }
  if (options_.opt_werror && diag_.warning_count() > 0 && options_.opt_gnu_diagnostics) {
    errors_.write(diagnostic_line({reader_.source_path(), 0}, Severity::Error,
                                  "warnings treated as errors", printer_.gnu_style()));
  }
  if (options_.opt_listing) {
    listing_.list_report_line("");
    // Without its line feed: the listing ends the lines it counts.
    listing_.list_report_line(std::string_view(summary, static_cast<std::size_t>(length) - 1));
    xref_.undefined_symbols_print();
    if (pass_.list().list_opt_xref) xref_.cross_reference_report();
    if (!listing_.close()) diag_.report_error(ERR_LIST_WRITE, Culprit{});
  }
  write_dependency_file();
  if (OutputStream* symbol_file = outputs_.opened(OutputKind::Symbols)) {
    symbol_file->write(symbol_file_text(symbols_, file_.program_id, location_.relocatable_size()));
    if (!symbol_file->flush())
      errors_.fatal_file_error("can't write", outputs_.path(OutputKind::Symbols));
  }
  // An object with fallback encodings is never left for make to link; the listing, which
  // shows why, stays.
  if (failed && options_.opt_no_object_on_error) outputs_.remove(OutputKind::Object);
  // Only now that every output is complete does any of them replace the file at its path.
  outputs_.commit();
  reader_.close_source();
}

void Assembler::write_dependency_file() {
  OutputStream* stream = outputs_.opened(OutputKind::Dependencies);
  if (stream == nullptr) return;
  std::vector<std::string> targets;
  if (options_.opt_object) targets.push_back(outputs_.path(OutputKind::Object));
  if (options_.opt_listing) targets.push_back(outputs_.path(OutputKind::Listing));
  stream->write(dependency_text(targets, reader_.source_path(), reader_.copy_files_read()));
  if (!stream->flush()) {
    errors_.fatal_file_error("can't write", outputs_.path(OutputKind::Dependencies));
  }
}

int run_assembler(Platform& platform, const std::vector<std::string>& args) {
  Assembler assembler(platform);
  return assembler.run(args);
}

}  // namespace kora
