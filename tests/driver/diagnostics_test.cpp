// The diagnostics table against the manual page's table of messages, and which errors of a
// line only repeat an earlier one.
#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/diagnostic_codes.h"

namespace kora::testing {
namespace {

struct ManPageRow {
  std::string code;
  std::string severity;
  std::string message;
};

// The rows of the table headed "Code Class Message" in man/kora.1, troff's \- read as -.
std::vector<ManPageRow> man_page_rows() {
  std::ifstream page(std::string(KORA_SOURCE_DIR) + "/man/kora.1");
  EXPECT_TRUE(page) << "man/kora.1 not found";
  std::vector<ManPageRow> rows;
  bool in_table = false;
  for (std::string line; std::getline(page, line);) {
    if (line == "Code\tClass\tMessage") {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line == ".TE") break;
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) {
      line.erase(at, 1);
    }
    std::istringstream fields(line);
    ManPageRow row;
    std::getline(fields, row.code, '\t');
    std::getline(fields, row.severity, '\t');
    std::getline(fields, row.message);
    rows.push_back(row);
  }
  return rows;
}

std::string man_page_class(Severity severity) {
  switch (severity) {
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Fatal: return "fatal";
    case Severity::Note: break;  // no code has it
  }
  return "?";
}

TEST(DiagnosticTable, ManPageListsEveryCodeWithItsClassAndMessage) {
  const std::vector<ManPageRow> rows = man_page_rows();
  ASSERT_EQ(rows.size(), diagnostic_table.size());
  for (const Diagnostic& diagnostic : diagnostic_table) {
    SCOPED_TRACE(diagnostic.code);
    const ManPageRow& row = rows[diagnostic.code];
    EXPECT_EQ(row.code, std::to_string(diagnostic.code));
    EXPECT_EQ(row.severity, man_page_class(diagnostic.severity));
    EXPECT_EQ(row.message, diagnostic.message);
  }
}

// The last diagnostic of each line is looked at; the culprits are {column, length}.
TEST(RepeatedErrors, OnlyAGeneralVerdictOnTheSameOperandRepeats) {
  struct Case {
    const char* what;
    std::vector<LineDiagnostic> line;
    bool repeats;
  };
  const Case cases[] = {
      {"an undefined register name, then its register value",
       {{ERR_UNDEFINED_SYMBOL, {14, 2}}, {ERR_INVALID_REGISTER, {14, 2}}},
       true},
      {"an undefined name inside the expression",
       {{ERR_UNDEFINED_SYMBOL, {16, 6}}, {ERR_INVALID_EXPRESSION, {14, 10}}},
       true},
      {"a displacement too big, then the same operand's section",
       {{ERR_DISPLACEMENT_TOO_BIG, {14, 3}}, {ERR_INVALID_EXPRESSION, {14, 3}}},
       true},
      {"an error in another operand",
       {{ERR_UNDEFINED_SYMBOL, {14, 5}}, {ERR_INVALID_EXPRESSION, {20, 3}}},
       false},
      {"a warning on the same operand says something else",
       {{ERR_VALUE_TRUNCATED, {14, 4}}, {ERR_INVALID_EXPRESSION, {14, 4}}},
       false},
      {"not a general verdict",
       {{ERR_UNDEFINED_SYMBOL, {14, 5}}, {ERR_UNDEFINED_SYMBOL, {14, 5}}},
       false},
      {"the line's first error", {{ERR_INVALID_EXPRESSION, {14, 4}}}, false},
      {"no column to compare",
       {{ERR_UNDEFINED_SYMBOL, {0, 0}}, {ERR_INVALID_EXPRESSION, {0, 0}}},
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repeats_earlier_error(c.line, c.line.size() - 1), c.repeats) << c.what;
  }
}

}  // namespace
}  // namespace kora::testing
