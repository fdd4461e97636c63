// Text from an object file made safe to show: names, identifiers and trailer fields go to a
// terminal in the dump, the link map and the messages of both programs, and a file can hold
// any byte in them.
#pragma once

#include <string>
#include <string_view>

namespace kora::objfile {

// The text with every control character, DEL and byte above 127 written as \xHH (ESC is
// \x1B) and the backslash doubled, so that what is shown reads back unambiguously.
std::string printable(std::string_view text);

}  // namespace kora::objfile
