// The severity of a diagnostic and the one-line form "FILE:LINE: severity: message" that
// editors and build tools read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kora {

// Warnings and errors are recorded for their line and counted; a fatal diagnostic ends the
// run. Counted from 1, so that a table row left empty has no severity.
enum class Severity : std::uint8_t { Warning = 1, Error, Fatal };

// "FILE:LINE: severity: message" and a line end; without ":LINE" when line is 0 (no line
// is concerned).
std::string gnu_diagnostic_line(std::string_view file, std::uint32_t line, Severity severity,
                                std::string_view message);

}  // namespace kora
