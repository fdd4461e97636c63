// The image formats the linker writes, chosen by name or by the output file's extension.
#pragma once

#include <optional>
#include <string_view>

namespace kora::link {

enum class OutputFormat { IntelHex, SRecord, Binary };

// "ihex", "srec" or "bin".
std::optional<OutputFormat> format_named(std::string_view name);

// ".hex", ".s19" or ".srec", ".bin", in either case, after the last '/'.
std::optional<OutputFormat> format_of_path(std::string_view path);

}  // namespace kora::link
