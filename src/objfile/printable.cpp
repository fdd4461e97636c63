#include "objfile/printable.h"

#include "text/hex.h"

namespace kora::objfile {

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < ' ' || byte >= 0x7F) {
      shown += "\\x";
      append_hex(shown, byte, 2);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace kora::objfile
