// Make dependency files (--deps): the outputs of one source as targets, the source and
// the COPY files it read as prerequisites, and an empty rule for each COPY file so that
// make does not stop when one of them is deleted or renamed.
#pragma once

#include <string>
#include <vector>

namespace kora {

// Where a name stands in a rule: a target ("NAME:") or a prerequisite (": NAME").
enum class MakePosition { Target, Prerequisite };

// A file name as GNU make reads it in a rule: a blank, '#', ':' and the wildcards '*', '?'
// and '[' escaped with a backslash (the backslashes before them doubled, as make halves
// them), '$' doubled. '%' makes a target a pattern, so it is escaped there; a prerequisite
// takes it as it is.
std::string make_quoted(const std::string& name, MakePosition position);

// "T1 T2: SOURCE COPY1 COPY2\n" with lines over 75 columns continued by " \\\n ", then
// "\nCOPY1:\n" for each COPY file. A COPY file that is the source or comes twice is named once.
std::string dependency_text(const std::vector<std::string>& targets, const std::string& source,
                            const std::vector<std::string>& copy_files);

}  // namespace kora
