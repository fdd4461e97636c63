// What one source file is known by: its base name, the time of its assembly and its
// program identifier.
#pragma once

#include <string>

namespace kora {

struct FileState {
  std::string base_name;
  std::string date_time_text;  // 24 characters and a line feed
  std::string program_id;      // 8 characters
  bool idt_seen = false;
};

}  // namespace kora
