#include "driver/assembler.h"

#include <cstdio>

#include "driver/dependency_file.h"
#include "platform/memory_platform.h"
#include "tool/diagnostic_line.h"
#include "tool/version.h"

namespace kora {

Assembler::Assembler(Platform& world)
    : platform(world),
      errors(world.out, world.err),
      outputs(*this),
      diag(pass),
      printer(listing, pass, reader, options, errors),
      reader(*this),
      stmt(*this),
      symbols(diag),
      names(scan, symbols, diag, pass, location, reader.line_numbers()),
      expr(*this),
      encoder(*this),
      locations(*this),
      data(*this),
      symbol_directives(*this),
      emitter(*this),
      object(*this),
      listing(*this),
      xref(*this) {}

int Assembler::end_abnormally() {
  outputs.abandon();
  errors.write("KORA: Abnormal termination\n");
  return 1;
}

int Assembler::run(const std::vector<std::string>& args) {
  // What the scan prints comes after the banner, which --quiet leaves out.
  std::string scan_messages;
  CommandLine command_line;
  {
    StringOutputStream scan_output(scan_messages);
    command_line = parse_command_line(args, scan_output);
  }
  if (!command_line.options.opt_quiet) {
    errors.write("VORTAN8 Assembler, Version " + std::string(kVersion) +
                 "\nCopyright (c) 2026 the KORA authors. MIT License.\n\n");
  }
  errors.write(scan_messages);
  if (command_line.instead == RunInstead::Help) {
    print_long_help(platform.out);
    return 0;
  }
  if (command_line.instead == RunInstead::Version) {
    print_version(platform.out);
    return 0;
  }
  if (command_line.sources.empty()) {
    print_usage(platform.err);
    return 1;
  }
  options = command_line.options;
  bool any_failed = false;
  try {
    for (const std::string& source : command_line.sources) {
      assemble_file(source);
      any_failed = any_failed || source_failed();
    }
  } catch (const FatalDiagnostic& fatal) {
    // The message goes to standard output, not into the listing.
    options.opt_listing = false;
    printer.print_error_line(fatal.code);
    return end_abnormally();
  } catch (const FatalError&) {
    return end_abnormally();
  }
  // Assembly errors fail the run, so that a build does not go on with fallback encodings.
  return any_failed ? 1 : 0;
}

bool Assembler::source_failed() const {
  return diag.error_count() > 0 || (options.opt_werror && diag.warning_count() > 0);
}

void Assembler::reset_file_state() {
  file.date_time_text = platform.clock.date_time_text();
  diag.start_file();
  listing.start_file();
  file.program_id = "NO$IDT  ";
  file.idt_seen = false;
  emitter.start_file();
}

bool Assembler::split_base_name(const std::string& argument) {
  // The extension is looked for in the last path component only, so a dot in a
  // directory name does not cut the base name.
  const std::size_t slash = argument.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = argument.find('.', name_start);
  file.base_name = argument.substr(0, dot);
  return dot == std::string::npos;
}

void Assembler::assemble_file(const std::string& argument) {
  symbols.free_symbol_tree();
  reset_file_state();
  const bool no_extension = split_base_name(argument);
  const std::string source_path = no_extension ? file.base_name + ".asm" : argument;
  auto source = platform.files.open_read(source_path);
  if (!source) errors.fatal_file_error("can't open", source_path);
  outputs.start_source(source_path);
  reader.open_source(std::move(source), source_path);
  if (options.opt_object) object.open(outputs.open(OutputKind::Object));
  if (options.opt_listing) listing.open(outputs.open(OutputKind::Listing));
  // Without an object file or a listing nothing was written that could depend on the source.
  if (options.opt_deps && (options.opt_object || options.opt_listing)) {
    outputs.open(OutputKind::Dependencies);
  }
  if (!options.opt_quiet) errors.write(source_path + "\n");
  run_pass_one();
  run_pass_two();
  finish_file();
}

ListOptions Assembler::list_options() const {
  const Options& o = options;
  return {o.opt_byte, o.opt_data,        o.opt_reduced_xref, o.opt_text,
          o.opt_xref, o.opt_no_warnings, o.opt_line_numbers};
}

void Assembler::start_pass() {
  location.start_pass();
  emitter.start_pass();
  reader.start_pass();
}

void Assembler::run_pass_one() {
  pass.begin_pass_one(list_options());
  start_pass();
  stmt.assemble_pass();
  reader.leave_lines();
}

void Assembler::run_pass_two() {
  pass.begin_pass_two(list_options());
  emitter.begin_pass_two();
  listing.list_this_line = options.opt_listing;
  reader.rewind_source();
  listing.page_line = 99;
  start_pass();
  stmt.assemble_pass();
  reader.leave_lines();
  reader.check_source_still_there();
}

void Assembler::finish_file() {
  object.obj_write_trailer();
  char summary[96];
  std::snprintf(summary, sizeof summary, "Assembly complete %u Errors %u Warnings\n",
                static_cast<unsigned>(diag.error_count()),
                static_cast<unsigned>(diag.warning_count()));
  const bool failed = source_failed();
  if (!options.opt_quiet) {
    errors.write(summary);
  } else if (failed) {
    // Quiet about a source only while it succeeds; then the summary says which one failed.
    errors.write(reader.source_path() + "\n" + summary);
  }
  if (options.opt_werror && diag.warning_count() > 0 && options.opt_gnu_diagnostics) {
    errors.write(diagnostic_line("", {reader.source_path(), 0}, Severity::Error,
                                 "warnings treated as errors"));
  }
  if (options.opt_listing) {
    listing.list_count_line();
    listing.listing_file->put('\n');
    listing.list_count_line();
    listing.listing_file->write(summary);
    xref.undefined_symbols_print();
    if (pass.list().list_opt_xref) xref.cross_reference_report();
    if (!listing.listing_file->flush()) diag.report_error(ERR_LIST_WRITE);
    listing.close();
  }
  write_dependency_file();
  // An object with fallback encodings is never left for make to link; the listing, which
  // shows why, stays.
  if (failed && options.opt_no_object_on_error) outputs.remove(OutputKind::Object);
  // Only now that every output is complete does any of them replace the file at its path.
  outputs.commit();
  reader.close_source();
}

void Assembler::write_dependency_file() {
  OutputStream* stream = outputs.opened(OutputKind::Dependencies);
  if (stream == nullptr) return;
  std::vector<std::string> targets;
  if (options.opt_object) targets.push_back(outputs.path(OutputKind::Object));
  if (options.opt_listing) targets.push_back(outputs.path(OutputKind::Listing));
  stream->write(dependency_text(targets, reader.source_path(), reader.copy_files_read()));
  if (!stream->flush()) {
    errors.fatal_file_error("can't write", outputs.path(OutputKind::Dependencies));
  }
}

int run_assembler(Platform& platform, const std::vector<std::string>& args) {
  Assembler assembler(platform);
  return assembler.run(args);
}

}  // namespace kora
