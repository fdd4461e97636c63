// The line reference of the listing and the cross-reference map, written into their line
// buffers.
#pragma once

#include <cstdint>

namespace kora {

// The five-character line reference of the listing and the cross-reference map: a file
// letter (a space in the main source, 64 plus the COPY file number in a COPY file) and
// four decimal digits. A main-source line of 10,000 or more shows five digits instead.
inline char* put_line_reference(char* out, std::uint32_t copy_file, std::uint32_t line) {
  if (copy_file == 0 && line >= 10000) {
    std::uint32_t n = line % 100000;
    for (int i = 4; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
    return out + 5;
  }
  out[0] = copy_file == 0 ? ' ' : static_cast<char>(64 + copy_file);
  std::uint32_t n = line % 10000;
  for (int i = 4; i >= 1; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + 5;
}

}  // namespace kora
