// The expression evaluator: values, attribute words and diagnostics of expressions, read
// through whole assemblies (DATA words in the object file, messages on standard output)
// and, for the attribute words of each pass, through an assembler driven line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"
#include "support/parts_harness.h"

namespace kora::testing {
namespace {

// ---------------------------------------------------------------------------------------
// Whole assemblies: the value of an expression as a DATA word.
//
// The prelude gives EXT REF number 0 and EXT2 REF number 1 (EXT is the root of the tree,
// EXT2 its child of greater names), LAB2 the relocatable value >0100, LAB and the DATA
// line the relocatable location >0120, and the absolute SEVEN and NINE. FWD is defined
// behind the DATA line; UNDEF nowhere.
const char* const kPrelude =
    "       REF  EXT,EXT2\n"
    "       RORG >100\n"
    "LAB2   BSS  >20\n"
    "LAB    EQU  $\n"
    "SEVEN  EQU  7\n"
    "NINE   EQU  9\n";
const char* const kEpilogue = "FWD    EQU  >33\n";

struct DataCase {
  const char* expression;
  const char* code;  // object_code() of the DATA line
  std::vector<int> codes;
};

const DataCase kDataCases[] = {
    // Strictly left to right, no precedence.
    {"1+2*3", "00 09", {}},
    {"2*3+1", "00 07", {}},
    {"10-2-3", "00 05", {}},
    {"1+2*3-4/2", "00 02", {}},
    {"6/4*4", "00 04", {}},
    // Unary minus: one only.
    {"5--3", "00 08", {}},
    {"-5", "FF FB", {}},
    {"--5", "00 00", {19}},
    {"-(2+3)", "FF FB", {}},
    {"-'A'", "FF BF", {}},
    // Unsigned division and remainder, 16-bit products.
    {"7/2", "00 03", {}},
    {"(7)%2", "00 01", {}},
    {">FFFF/2", "7F FF", {}},
    {"-1/2", "7F FF", {}},
    {">FF*>FF", "FE 01", {}},
    {">100*>100", "00 00", {}},
    {"5/0", "00 05", {17}},
    {"(5)%0", "00 05", {17}},
    // Wrapping.
    {"65535+1", "00 00", {}},
    {">FFFF+1", "00 00", {}},
    {"70000", "11 70", {}},
    {"99999", "86 9F", {}},
    {">FFFFF", "FF FF", {}},
    {"1234567", "D6 87", {}},
    {"12345678", "61 4E", {}},
    // Hexadecimal and binary constants.
    {">1F", "00 1F", {}},
    {"#1F", "00 1F", {}},
    {"5+#10", "00 15", {}},
    {">1f", "00 1F", {}},
    {">,1", "00 00 00 01", {}},
    {"?", "00 00", {}},
    {"?101", "00 05", {}},
    {"?102", "00 00", {10}},
    {"12A", "00 00", {10}},
    {"12G", "00 0C", {10}},
    {">1G", "00 01", {10}},
    // Character constants.
    {"'A'", "00 41", {}},
    {"'AB'", "41 42", {}},
    {"'a'", "00 61", {}},
    {"' '", "00 20", {}},
    {"'\t'", "00 20", {}},
    {"'''A'", "27 41", {}},
    {"''", "00 00", {}},
    {"''''", "00 27", {}},
    {"'A''B'", "41 27", {0}},
    {"'ABC'", "41 42", {0}},
    {"'A", "00 41", {0}},
    {"'", "00 00", {0}},
    {"'A'B", "00 41", {10}},
    {"'ABC'D", "41 42", {0, 10}},
    {"'ABC''D'", "41 42", {0, 10}},
    // ^, | and % do not end a term.
    {"(5)^3", "00 06", {}},
    {"(12)|3", "00 0F", {}},
    {"(7)%4", "00 03", {}},
    {"5&3", "00 01", {}},
    {"SEVEN&3", "00 03", {}},
    {"5^3", "00 05", {10}},
    {"SEVEN^NINE", "00 07", {9}},
    // Parentheses.
    {"(1+2", "00 03", {18}},
    {"((1)", "00 01", {18}},
    {"(1+2)*3", "00 09", {}},
    {"(1+2))", "00 03", {19}},
    // Relocatable values.
    {"LAB+2", "C:0122", {}},
    {"2+LAB", "C:0122", {}},
    {"LAB-2", "C:011E", {}},
    {"2-LAB", "00 02", {11}},
    {"LAB*2", "C:0120", {11}},
    {"LAB+LAB", "C:0120", {11}},
    {"LAB+2*2", "C:0122", {11}},
    {"-LAB", "C:0120", {11}},
    {"LAB-LAB2", "00 20", {}},
    {"LAB-LAB2+LAB", "C:0140", {}},
    {"(LAB-LAB2)*2", "00 40", {}},
    // External values: the symbol contributes 0, its REF number goes with the word.
    {"EXT+4", "E0000:0004", {}},
    {"4+EXT", "E0000:0004", {}},
    {"EXT2", "E0001:0000", {}},
    {"EXT-LAB", "E0000:0000", {11}},
    {"LAB-EXT", "E0000:0120", {11}},
    {"SEVEN-EXT", "E0000:0007", {11}},
    {"-EXT", "E0000:0000", {11}},
    {"EXT+EXT2", "E0001:0000", {11, 11}},
    // Forward and undefined symbols.
    {"FWD", "00 33", {}},
    {"FWD+1", "00 34", {}},
    {"UNDEF", "C:0000", {7}},
    {"UNDEF+5", "C:0000", {7}},
    {"ST", "C:0000", {7}},
    // Predefined names.
    {"R5", "00 05", {}},
    {"R256", "01 00", {}},
    {"P5", "01 05", {}},
    {"A", "00 00", {}},
    {"B", "00 01", {}},
    {"seven", "00 07", {}},
    {"r5,b", "00 05 00 01", {}},
    {"R5\t;R6", "00 05", {}},
    {"R5+1", "00 06", {}},
    {"A1", "C:0000", {7}},
    // Inside a directive $ is the location reached so far.
    {"$", "C:0120", {}},
    {"$,$", "C:0120 C:0122", {}},
    {"$+2", "C:0122", {}},
    {"$-LAB", "00 00", {}},
    // Operands that are missing or do not start an expression.
    {"", "00 00", {12}},
    {"1,", "00 01 00 00", {12}},
    {",1", "00 00 00 01", {19}},
    {"1+", "00 01", {19}},
    {"LAB.X", "C:0120", {19}},
    {"1 +2", "00 01", {}},
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.expression; }

class DataExpression : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataExpression, WordAndMessages) {
  const DataCase& c = GetParam();
  const std::string source =
      std::string(kPrelude) + "       DATA " + c.expression + "\n" + kEpilogue;
  const AssemblyRun run = assemble(source, {"-l"});
  EXPECT_EQ(object_code(run.file("t.mpo")), c.code) << c.expression;
  EXPECT_EQ(message_codes(run.out), c.codes) << c.expression << "\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Expressions, DataExpression, ::testing::ValuesIn(kDataCases));

TEST(DataExpression, LineWithErrorsIsShownOnceBeforeItsMessages) {
  // Pass 1 meets the same problems but records nothing: one message each.
  const AssemblyRun run = assemble(std::string(kPrelude) + "       DATA 5/0+UNDEF\n", {"-l"});
  EXPECT_EQ(run.out, std::string(18, ' ') + "       DATA 5/0+UNDEF\n" +
                         " *********  Divide by 0\n"
                         " *********  Undefined symbol\n");
  EXPECT_NE(run.err.find("Assembly complete 2 Errors 0 Warnings"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Attribute words, driven one operand at a time on an assembler in a chosen pass.

// The symbols as they stand at the line being evaluated, in each pass. In pass 2 every
// symbol carries the forward bit until its defining line has been met again; REF symbols
// hold their REF numbers.
struct SymbolState {
  const char* name;
  std::uint16_t value1, flags1;  // pass 1
  std::uint16_t value2, flags2;  // pass 2
};

const SymbolState kSymbols[] = {
    {"LAB", 0x0120, 0x08, 0x0120, 0x08},     // relocatable, defined above
    {"LAB2", 0x0100, 0x08, 0x0100, 0x08},    // relocatable, defined above
    {"TEN", 0x000A, 0x09, 0x000A, 0x09},     // absolute, defined above
    {"EXT", 0x0000, 0x0A, 0x0003, 0x1A},     // REF, number 3
    {"EXT2", 0x0000, 0x0A, 0x0005, 0x1A},    // REF, number 5
    {"FWD", 0x0000, 0x00, 0x0033, 0x19},     // absolute, defined further down
    {"FWDREL", 0x0000, 0x00, 0x0200, 0x18},  // relocatable, defined further down
    {"UNDEF", 0x0000, 0x00, 0x0000, 0x10},   // defined nowhere
    {"DEFONL", 0x0000, 0x04, 0x0000, 0x14},  // named in DEF only
    {"DLAB", 0x0130, 0x0C, 0x0130, 0x0C},    // DEF, relocatable, defined above
    {"SABS", 0x0005, 0x4D, 0x0005, 0x4D},    // SDEF, absolute, defined above
};

struct Evaluation {
  std::uint16_t value = 0;
  std::uint16_t attr = 0;
  std::uint16_t ref = 0;
  std::vector<int> codes;
  std::string rest;  // the line from the character the evaluator stopped on
};

class Harness : public ScanningParts {
 public:
  void enter_symbols(bool pass_two) {
    for (const SymbolState& s : kSymbols) {
      std::string name = s.name;
      name.resize(8, ' ');
      SymbolNode* node = symbols.lookup_symbol(name.c_str()).node;
      node->value = pass_two ? s.value2 : s.value1;
      node->flags = pass_two ? s.flags2 : s.flags1;
    }
  }

  // The relocatable section at >0150, inside a directive (an instruction, when it is null)
  // that started at >014E.
  Evaluation evaluate(const std::string& text, bool pass_two, const char* directive = "DATA",
                      std::uint16_t section_attr = ATTR_DEFINED) {
    start_statement(pass_two, 0x014E, 0x0150, (section_attr & ATTR_ABSOLUTE) != 0);
    // In a directive $ follows the location counter.
    if (directive != nullptr) location.let_dollar_follow_counter();
    diag.start_line();
    load_line(text);
    const ExpressionValue result = expr.evaluate_operand();
    Evaluation e;
    e.value = result.value;
    e.attr = result.attr;
    e.ref = result.ref;
    e.codes = recorded_codes();
    if (scanner.current_char != 0) e.rest = text.substr(scanner.scan_ptr - 1);
    return e;
  }

  PassOneNotes notes;
  ExpressionEvaluator expr{scanner, names, notes, diag, pass};
};

struct AttrCase {
  const char* text;
  std::uint16_t value1, attr1, ref1;  // pass 1
  std::uint16_t value2, attr2, ref2;  // pass 2
  std::vector<int> codes;             // recorded in pass 2
  const char* rest;
};

constexpr std::uint16_t U = 0;  // the REF number of an expression without an external

const AttrCase kAttrCases[] = {
    // Constants and predefined names: absolute, defined, known.
    {"5", 5, 0x29, U, 5, 0x29, U, {}, ""},
    {"TEN", 10, 0x29, U, 10, 0x29, U, {}, ""},
    {"R5", 5, 0x29, U, 5, 0x29, U, {}, ""},
    {"P5", 261, 0x29, U, 261, 0x29, U, {}, ""},
    {"A", 0, 0x29, U, 0, 0x29, U, {}, ""},
    {"B", 1, 0x29, U, 1, 0x29, U, {}, ""},
    {"'AB'", 0x4142, 0x29, U, 0x4142, 0x29, U, {}, ""},
    {"$", 0x0150, 0x28, U, 0x0150, 0x28, U, {}, ""},
    {"ST", 0, 0x10, U, 0, 0x10, U, {7}, ""},
    // Relocatable values and their combinations.
    {"LAB", 0x0120, 0x28, U, 0x0120, 0x28, U, {}, ""},
    {"LAB+2", 0x0122, 0x28, U, 0x0122, 0x28, U, {}, ""},
    {"(LAB)", 0x0120, 0x28, U, 0x0120, 0x28, U, {}, ""},
    {"LAB-LAB2", 0x0020, 0x29, U, 0x0020, 0x29, U, {}, ""},
    {"LAB-(LAB2)", 0x0020, 0x29, U, 0x0020, 0x29, U, {}, ""},
    {"2-LAB", 2, 0x29, U, 2, 0x29, U, {11}, ""},
    {"-LAB", 0x0120, 0x28, U, 0x0120, 0x28, U, {11}, ""},
    {"-(LAB)", 0x0120, 0x28, U, 0x0120, 0x28, U, {11}, ""},
    {"(LAB)+(LAB2)", 0x0120, 0x28, U, 0x0120, 0x28, U, {11}, ""},
    // The DEF and SDEF bits of a symbol are not passed on.
    {"DLAB", 0x0130, 0x28, U, 0x0130, 0x28, U, {}, ""},
    {"SABS", 5, 0x29, U, 5, 0x29, U, {}, ""},
    // Defined further down: undefined in pass 1, defined but not final in pass 2.
    {"FWD", 0, 0x10, U, 0x0033, 0x19, U, {}, ""},
    {"FWDREL+1", 0, 0x10, U, 0x0201, 0x18, U, {}, ""},
    {"FWD+LAB", 0, 0x10, U, 0x0153, 0x18, U, {}, ""},
    {"LAB-FWDREL", 0, 0x11, U, 0xFF20, 0x19, U, {}, ""},
    // External values: known in pass 1, forward in pass 2; never absolute.
    {"EXT", 0, 0x2A, 0, 0, 0x1A, 3, {}, ""},
    {"EXT+4", 4, 0x2A, 0, 4, 0x1A, 3, {}, ""},
    {"4+EXT", 4, 0x2A, 0, 4, 0x1A, 3, {}, ""},
    {"(EXT2)+1", 1, 0x2A, 0, 1, 0x1A, 5, {}, ""},
    {"EXT-LAB", 0, 0x2A, 0, 0, 0x1A, 3, {11}, ""},
    {"TEN-EXT", 10, 0x2A, 0, 10, 0x1A, 3, {11}, ""},
    {"EXT+EXT2", 0, 0x2A, 0, 0, 0x1A, 5, {11, 11}, ""},
    // Undefined names: value 0 and only the forward bit.
    {"UNDEF", 0, 0x10, U, 0, 0x10, U, {7}, ""},
    {"UNDEF+5", 0, 0x10, U, 0, 0x10, U, {7}, ""},
    {"DEFONL", 0, 0x10, U, 0, 0x10, U, {7}, ""},
    // Where the evaluator stops.
    {"", 0, 0x09, U, 0, 0x09, U, {12}, ""},
    {" 5", 0, 0x09, U, 0, 0x09, U, {12}, " 5"},
    {",5", 0, 0x29, U, 0, 0x29, U, {19}, ",5"},
    {"LAB.X", 0x0120, 0x28, U, 0x0120, 0x28, U, {}, ".X"},
    {"1+2 C", 3, 0x29, U, 3, 0x29, U, {}, " C"},
    {"1+2,X", 3, 0x29, U, 3, 0x29, U, {}, ",X"},
    {"(1+2", 3, 0x29, U, 3, 0x29, U, {18}, ""},
    {"(1+2)/0", 3, 0x29, U, 3, 0x29, U, {17}, ""},
    {"12G,1", 12, 0x29, U, 12, 0x29, U, {10}, ",1"},
    {"'ABC',1", 0x4142, 0x29, U, 0x4142, 0x29, U, {0}, ",1"},
    {"?,1", 0, 0x29, U, 0, 0x29, U, {}, ",1"},
};

void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.text; }

class AttributeWord : public ::testing::TestWithParam<AttrCase> {};

TEST_P(AttributeWord, BothPasses) {
  const AttrCase& c = GetParam();
  {
    Harness h;
    h.enter_symbols(false);
    const Evaluation e = h.evaluate(c.text, false);
    EXPECT_EQ(e.value, c.value1) << "pass 1: " << c.text;
    EXPECT_EQ(e.attr, c.attr1) << "pass 1: " << c.text;
    EXPECT_EQ(e.ref, c.ref1) << "pass 1: " << c.text;
    EXPECT_EQ(e.codes, std::vector<int>{}) << "pass 1 records nothing: " << c.text;
    EXPECT_EQ(e.rest, c.rest) << "pass 1: " << c.text;
  }
  Harness h;
  h.enter_symbols(true);
  const Evaluation e = h.evaluate(c.text, true);
  EXPECT_EQ(e.value, c.value2) << "pass 2: " << c.text;
  EXPECT_EQ(e.attr, c.attr2) << "pass 2: " << c.text;
  EXPECT_EQ(e.ref, c.ref2) << "pass 2: " << c.text;
  EXPECT_EQ(e.codes, c.codes) << "pass 2: " << c.text;
  EXPECT_EQ(e.rest, c.rest) << "pass 2: " << c.text;
}

INSTANTIATE_TEST_SUITE_P(Expressions, AttributeWord, ::testing::ValuesIn(kAttrCases));

TEST(AttributeWord, LocationDependsOnStatementKindAndSection) {
  struct Case {
    const char* directive;
    std::uint16_t section_attr;
    std::uint16_t value;
    std::uint16_t attr;
  };
  const Case cases[] = {
      // The label field and machine instructions see the line's start...
      {nullptr, ATTR_DEFINED, 0x014E, 0x28},
      // ...a directive sees the location reached so far.
      {"DATA", ATTR_DEFINED, 0x0150, 0x28},
      {"EQU", ATTR_DEFINED, 0x0150, 0x28},
      {nullptr, ATTR_DEFINED | ATTR_ABSOLUTE, 0x014E, 0x29},
      {"DATA", ATTR_DEFINED | ATTR_ABSOLUTE, 0x0150, 0x29},
  };
  for (const Case& c : cases) {
    Harness h;
    const std::string kind = c.directive == nullptr ? "instruction" : c.directive;
    const Evaluation e = h.evaluate("$", true, c.directive, c.section_attr);
    EXPECT_EQ(e.value, c.value) << kind;
    EXPECT_EQ(e.attr, c.attr) << kind;
  }
}

TEST(AttributeWord, NameFirstMetInPassTwoIsAConflictAndUndefined) {
  Harness h;
  h.enter_symbols(true);
  const Evaluation e = h.evaluate("NEWNAM+1", true);
  EXPECT_EQ(e.value, 0);
  EXPECT_EQ(e.attr, 0x10);
  EXPECT_EQ(e.codes, (std::vector<int>{23, 7}));
  // Entered all the same, with no value and no flags.
  const SymbolTable::Lookup entered = h.symbols.lookup_symbol("NEWNAM  ");
  EXPECT_TRUE(entered.found);
  EXPECT_EQ(entered.node->flags, 0);
  EXPECT_EQ(entered.node->value, 0);
}

// Builds random absolute expressions together with the value that strictly left-to-right
// 16-bit evaluation gives them, and the number of divisions by zero met on the way.
class RandomExpression {
 public:
  explicit RandomExpression(unsigned seed) : random_(seed) {}

  std::string expression(int depth, std::uint16_t& value, int& zero_divisions) {
    bool closed = false;  // the last term ends with ')'
    std::string text = term(depth, value, zero_divisions, closed);
    const int operators = pick(0, 4);
    for (int i = 0; i < operators; ++i) {
      // ^, | and % do not end a term: only a closing parenthesis may stand before them.
      const std::string ops = closed ? "+-*/&^|%" : "+-*/&";
      const char op = ops[static_cast<std::size_t>(pick(0, static_cast<int>(ops.size()) - 1))];
      std::uint16_t right = 0;
      text += op;
      text += term(depth, right, zero_divisions, closed);
      value = apply(value, op, right, zero_divisions);
    }
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string term(int depth, std::uint16_t& value, int& zero_divisions, bool& closed) {
    const bool negate = pick(0, 5) == 0;
    std::string text = negate ? "-" : "";
    closed = false;
    switch (pick(0, depth > 0 ? 5 : 4)) {
      case 0: {
        const int n = pick(0, 99999);
        text += std::to_string(n);
        value = static_cast<std::uint16_t>(n);
        break;
      }
      case 1: {
        static const char digits[] = "0123456789ABCDEFabcdef";
        text += pick(0, 1) == 0 ? ">" : "#";
        value = 0;
        for (int i = pick(1, 5); i > 0; --i) {
          const char d = digits[pick(0, 21)];
          text += d;
          const int v = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
          value = static_cast<std::uint16_t>(value * 16 + v);
        }
        break;
      }
      case 2: {
        text += '?';
        value = 0;
        for (int i = pick(1, 18); i > 0; --i) {
          const int bit = pick(0, 1);
          text += static_cast<char>('0' + bit);
          value = static_cast<std::uint16_t>(value * 2 + bit);
        }
        break;
      }
      case 3: {
        // Printable characters other than the quote, case kept.
        const char first = static_cast<char>(pick(0x28, 0x7E));
        text += '\'';
        text += first;
        value = static_cast<std::uint8_t>(first);
        if (pick(0, 1) == 0) {
          const char second = static_cast<char>(pick(0x28, 0x7E));
          text += second;
          value = static_cast<std::uint16_t>(value * 256 + static_cast<std::uint8_t>(second));
        }
        text += '\'';
        break;
      }
      case 4:
        text += std::string(1, "AB"[pick(0, 1)]);
        value = text.back() == 'A' ? 0 : 1;
        break;
      default:
        text += "(" + expression(depth - 1, value, zero_divisions) + ")";
        closed = true;
        break;
    }
    if (negate) value = static_cast<std::uint16_t>(-value);
    return text;
  }

  static std::uint16_t apply(std::uint16_t a, char op, std::uint16_t b, int& zero_divisions) {
    switch (op) {
      case '+': return static_cast<std::uint16_t>(a + b);
      case '-': return static_cast<std::uint16_t>(a - b);
      case '*': return static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) * b);
      case '&': return a & b;
      case '^': return a ^ b;
      case '|': return a | b;
      default:
        if (b == 0) {
          ++zero_divisions;
          return a;
        }
        return static_cast<std::uint16_t>(op == '/' ? a / b : a % b);
    }
  }

  std::mt19937 random_;
};

TEST(AttributeWord, RandomAbsoluteExpressionsGoStrictlyLeftToRight) {
  RandomExpression generator(20260305);
  for (int i = 0; i < 3000; ++i) {
    std::uint16_t value = 0;
    int zero_divisions = 0;
    const std::string text = generator.expression(3, value, zero_divisions);
    Harness h;
    const Evaluation e = h.evaluate(text, true);
    EXPECT_EQ(e.value, value) << text;
    EXPECT_EQ(e.attr, 0x29) << text;
    EXPECT_EQ(e.rest, "") << text;
    const std::vector<int> codes(static_cast<std::size_t>(std::min(zero_divisions, 6)), 17);
    EXPECT_EQ(e.codes, codes) << text;
  }
}

// Parentheses nest to any depth, each level a term like any other; the evaluator keeps the
// open levels on a stack of its own, not on the program's.
TEST(DataExpression, ParenthesesNestToAnyDepth) {
  struct Case {
    std::size_t depth;
    std::string open;
    std::string close;
    std::uint16_t (*level)(std::uint16_t inner);  // the value of one level around the inner one
  };
  const Case cases[] = {
      {100, "(", ")", [](std::uint16_t v) { return v; }},
      {101, "(", ")", [](std::uint16_t v) { return v; }},
      {100000, "(", ")", [](std::uint16_t v) { return v; }},
      {100001, "-(", ")", [](std::uint16_t v) { return static_cast<std::uint16_t>(-v); }},
      {30000, "(", "*3+1)", [](std::uint16_t v) { return static_cast<std::uint16_t>(v * 3 + 1); }},
  };
  for (const Case& c : cases) {
    std::string line = " DATA ";
    std::uint16_t value = 5;
    for (std::size_t i = 0; i < c.depth; ++i) line += c.open;
    line += "5";
    for (std::size_t i = 0; i < c.depth; ++i) {
      line += c.close;
      value = c.level(value);
    }
    const AssemblyRun run = assemble(line + "\n", {"-l"});
    char code[8];
    std::snprintf(code, sizeof code, "%02X %02X", value >> 8, value & 0xFF);
    EXPECT_EQ(object_code(run.file("t.mpo")), code) << c.depth << " " << c.open;
    EXPECT_EQ(run.out, "") << c.depth << " " << c.open;
    EXPECT_EQ(run.status, 0) << c.depth << " " << c.open;
  }
  // Unclosed levels: the inner value, and "Missing )" for each level (six are recorded).
  const AssemblyRun unclosed = assemble(" DATA " + std::string(1000, '(') + "5\n", {"-l"});
  EXPECT_EQ(object_code(unclosed.file("t.mpo")), "00 05");
  EXPECT_EQ(message_codes(unclosed.out), std::vector<int>(6, 18));
  EXPECT_EQ(unclosed.status, 1);
}

}  // namespace
}  // namespace kora::testing
