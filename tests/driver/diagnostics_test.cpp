// The diagnostics table against the manual page's table of messages.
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
    case Severity::Note: break;  // a note adds to a message and is no row of the table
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

}  // namespace
}  // namespace kora::testing
