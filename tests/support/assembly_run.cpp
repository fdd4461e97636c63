#include "support/assembly_run.h"

#include <cctype>
#include <sstream>

#include "driver/assembler.h"
#include "driver/diagnostics.h"
#include "objfile/format.h"

namespace kora::testing {

std::string AssemblyRun::file(const std::string& name) const {
  const auto found = files.files.find(name);
  return found == files.files.end() ? std::string() : found->second;
}

namespace {

AssemblyRun run_kora_around(const Surroundings& surroundings, MemoryFileSystem files,
                            const std::vector<std::string>& args, Clock& clock) {
  AssemblyRun run;
  run.files = std::move(files);
  {
    StringOutputStream out(run.out);
    StringOutputStream err(run.err);
    if (surroundings.err_is_terminal) err.pass_for_terminal();
    MemoryEnvironment environment;
    environment.variables = surroundings.environment;
    Platform platform{run.files, clock, out, err, environment};
    run.status = run_assembler(platform, args);
  }
  return run;
}

}  // namespace

AssemblyRun run_kora_on(MemoryFileSystem files, const std::vector<std::string>& args,
                        Clock& clock) {
  return run_kora_around({}, std::move(files), args, clock);
}

AssemblyRun run_kora_in(const Surroundings& surroundings,
                        const std::map<std::string, std::string>& files,
                        const std::vector<std::string>& args) {
  MemoryFileSystem file_system;
  file_system.files.insert(files.begin(), files.end());
  FixedClock clock(kFixedEpoch);
  return run_kora_around(surroundings, std::move(file_system), args, clock);
}

AssemblyRun run_kora_on(MemoryFileSystem files, const std::vector<std::string>& args,
                        long long epoch) {
  FixedClock clock(epoch);
  return run_kora_on(std::move(files), args, clock);
}

AssemblyRun run_kora(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& args, long long epoch) {
  MemoryFileSystem file_system;
  file_system.files.insert(files.begin(), files.end());
  return run_kora_on(std::move(file_system), args, epoch);
}

AssemblyRun assemble(const std::string& source, const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.push_back("t.asm");
  return run_kora({{"t.asm", source}}, args);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> listing_body(const std::string& listing) {
  const std::vector<std::string> lines = lines_of(listing);
  std::vector<std::string> body;
  for (std::size_t i = 3; i < lines.size() && !lines[i].empty(); ++i) body.push_back(lines[i]);
  return body;
}

std::vector<std::string> messages(const std::string& text) {
  const std::string prefix = " *********  ";
  std::vector<std::string> found;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  }
  return found;
}

std::vector<int> message_codes(const std::string& text) {
  std::vector<int> codes;
  for (std::string message : messages(text)) {
    if (message.rfind("WARNING - ", 0) == 0) message = message.substr(10);
    int code = -1;
    for (const Diagnostic& row : diagnostic_table) {
      if (row.severity != Severity::Fatal && message == row.message) code = row.code;
    }
    codes.push_back(code);
  }
  return codes;
}

std::string map_value(const std::string& listing, std::string name) {
  name.resize(6, ' ');
  bool in_map = false;
  for (const std::string& line : lines_of(listing)) {
    if (line.rfind("Label      Value", 0) == 0) in_map = true;
    if (in_map && line.size() >= 16 && line.compare(0, 6, name) == 0) return line.substr(11, 5);
  }
  return "(not in the map)";
}

// The record checker below is written from the object format's rules on purpose, apart from
// src/objfile: it checks what the program writes instead of repeating the program.
namespace {

namespace tags = objfile::tags;

// The checker's own field lengths, written apart from objfile/format.h as the manual page
// states them: check_object_file checks what the program writes against the format, so a
// fault in the shared definition shows here instead of being repeated. Splitting fields for
// the tests' expectations (object_fields) uses the shared definition.
int checked_field_length(char tag) {
  switch (tag) {
    case 'K': return 13;
    case '4':
    case '5':
    case '6':
    case '(':
    case ')': return 11;
    case '9':
    case 'A':
    case 'B':
    case 'C':
    case '7': return 5;
    case 'E': return 9;
    case '*': return 3;
    case 'F': return 1;
    default: return 0;
  }
}

std::vector<std::string> records_of(const std::string& object_file) {
  std::vector<std::string> lines;
  std::istringstream in(object_file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (!lines.empty()) lines.pop_back();  // the trailer line
  return lines;
}

bool is_hex(const std::string& s) {
  for (const char c : s) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) ||
        std::islower(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> object_fields(const std::string& object_file) {
  std::vector<std::string> fields;
  for (const std::string& record : records_of(object_file)) {
    for (std::size_t i = 0; i < record.size();) {
      const char tag = record[i];
      const std::size_t length = objfile::field_length(tag);
      if (length == 0 || tag == tags::kChecksum) break;  // the checksum ends the record's fields
      fields.push_back(record.substr(i, length));
      i += length;
    }
  }
  return fields;
}

std::string object_code(const std::string& object_file) {
  std::string code;
  auto add = [&code](const std::string& text) {
    if (!code.empty()) code += ' ';
    code += text;
  };
  for (const std::string& field : object_fields(object_file)) {
    const std::string body = field.substr(1);
    switch (field[0]) {
      case tags::kAbsoluteWord:
        add(body.substr(0, 2));
        add(body.substr(2, 2));
        break;
      case tags::kByte: add(body); break;
      case tags::kRelocatableWord: add("C:" + body); break;
      case tags::kExternalWord: add("E" + body.substr(0, 4) + ":" + body.substr(4)); break;
      default: break;
    }
  }
  return code;
}

std::vector<std::string> check_object_file(const std::string& object_file) {
  std::vector<std::string> problems;
  const std::vector<std::string> records = records_of(object_file);
  int number = 0;
  for (const std::string& record : records) {
    ++number;
    const std::string where = "record " + std::to_string(number) + ": ";
    std::uint16_t sum = 0;
    std::size_t i = 0;
    bool closed = false;
    while (i < record.size()) {
      const char tag = record[i];
      const int length = checked_field_length(tag);
      if (length == 0 || i + static_cast<std::size_t>(length) > record.size()) {
        problems.push_back(where + "bad or cut field at " + std::to_string(i));
        break;
      }
      const std::string body = record.substr(i + 1, static_cast<std::size_t>(length - 1));
      if (tag == '7') {
        if (i > 73) problems.push_back(where + "body of " + std::to_string(i) + " characters");
        sum = static_cast<std::uint16_t>(sum + '7');
        if (!is_hex(body) || static_cast<std::uint16_t>(sum + std::stoul(body, nullptr, 16)) != 0) {
          problems.push_back(where + "bad checksum");
        }
        if (record.substr(i + 5) != "F") problems.push_back(where + "no end mark after checksum");
        closed = true;
        break;
      }
      for (std::size_t k = i; k < i + static_cast<std::size_t>(length); ++k) {
        sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(record[k]));
      }
      i += static_cast<std::size_t>(length);
    }
    if (!closed) problems.push_back(where + "no checksum");
    if (number == 1 && (record.empty() || record[0] != 'K')) {
      problems.push_back(where + "does not start with K");
    }
  }
  std::istringstream in(object_file);
  std::string last;
  for (std::string line; std::getline(in, line);) last = line;
  if (last.size() != 64 || last.substr(0, 7) != ":      " || last.substr(39, 4) != "KORA" ||
      last.substr(50, 14) != "VERSION PC 4.0") {
    problems.push_back("bad trailer line: " + last);
  }
  return problems;
}

}  // namespace kora::testing
