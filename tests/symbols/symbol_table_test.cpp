// The symbol table: scanning names and the predefined register names from the source,
// the shape and walk order of the unbalanced tree, and the reference lists of pass 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/assembler.h"
#include "platform/memory_platform.h"
#include "support/assembly_run.h"
#include "support/parts_harness.h"

namespace kora::testing {
namespace {

std::string padded(const std::string& name) {
  std::string text = name.substr(0, 6);
  text.resize(8, ' ');
  return text;
}

std::string name_of(const SymbolNode* node) {
  return node == nullptr ? std::string("<none>") : std::string(node->name, 6);
}

// The shape of a tree of names: each node's children (greater names to the left, "" for
// none) and depth.
struct ShapeNode {
  std::string left, right;
  unsigned depth = 0;
};

struct Shape {
  std::string root;  // "" for an empty tree
  std::map<std::string, ShapeNode> nodes;
};

// The tree that names in descending order with these depths form: a node's parent is the
// nearer of the closest shallower names on either side, one level up. Depths that form no
// tree give "<bad>" children.
Shape shape_of(const std::vector<std::pair<std::string, unsigned>>& descending) {
  Shape shape;
  for (const auto& [name, depth] : descending) shape.nodes[name].depth = depth;
  for (std::size_t i = 0; i < descending.size(); ++i) {
    const auto& [name, depth] = descending[i];
    if (depth == 0) {
      shape.root = shape.root.empty() ? name : "<bad>";
      continue;
    }
    std::size_t greater = i;  // the closest shallower greater name, or i for none
    while (greater > 0 && descending[greater - 1].second >= depth) --greater;
    std::size_t smaller = i + 1;  // the closest shallower smaller name, or the end
    while (smaller < descending.size() && descending[smaller].second >= depth) ++smaller;
    const bool under_greater = greater > 0 && descending[greater - 1].second == depth - 1;
    const bool under_smaller =
        smaller < descending.size() && descending[smaller].second == depth - 1;
    if (under_greater == under_smaller) {
      shape.nodes[name].left = "<bad>";
      continue;
    }
    // Below a greater name a node is its smaller child, to the right.
    std::string& slot = under_greater ? shape.nodes[descending[greater - 1].first].right
                                      : shape.nodes[descending[smaller].first].left;
    slot = slot.empty() ? name : "<bad>";
  }
  return shape;
}

// The node of a name, found by walking over every node.
const SymbolNode* find(const SymbolTable& table, const std::string& name) {
  const std::string stored = padded(name).substr(0, 6);
  const SymbolNode* found = nullptr;
  table.for_each_descending([&](const SymbolNode& n) {
    if (name_of(&n) == stored) found = &n;
  });
  return found;
}

std::vector<std::string> descending_names(const SymbolTable& table) {
  std::vector<std::string> names;
  table.for_each_descending([&](const SymbolNode& n) { names.push_back(name_of(&n)); });
  return names;
}

Shape shape_of(const SymbolTable& table) {
  std::vector<std::pair<std::string, unsigned>> descending;
  table.for_each_descending(
      [&](const SymbolNode& n) { descending.emplace_back(name_of(&n), n.depth); });
  return shape_of(descending);
}

class Harness : public ScanningParts {
 public:
  struct Scan {
    NameKind kind = NAME_NONE;
    std::uint16_t value = 0;
    std::uint16_t attr = 0;
    std::string name;  // the six stored characters, for an ordinary symbol
    SymbolNode* symbol = nullptr;
    bool found = false;  // an ordinary symbol that was in the tree: the tree did not grow
    std::vector<int> codes;
    std::string rest;  // the line from the character the scan stopped on
  };

  // Scans a name in the label field or a machine instruction (no directive) of the
  // relocatable section, at the line start >014E.
  Scan scan(const std::string& text, bool pass_two, int kind = NAME_NONE) {
    start_statement(pass_two, 0x014E, 0x0150);
    load_line(text);
    const std::size_t names_before = descending_names().size();
    Scan s;
    const ScannedName scanned = names.scan_name_operand(kind);
    s.kind = scanned.kind;
    s.value = scanned.value;
    s.attr = scanned.attr;
    if (s.kind == NAME_SYMBOL) {
      s.symbol = names.last_symbol();
      s.name = name_of(s.symbol);
      s.found = descending_names().size() == names_before;
    }
    s.codes = recorded_codes();
    if (scanner.current_char != 0) s.rest = text.substr(scanner.scan_ptr - 1);
    return s;
  }

  const SymbolNode* find(const std::string& name) const { return testing::find(symbols, name); }
  std::vector<std::string> descending_names() const { return testing::descending_names(symbols); }
  Shape shape() const { return shape_of(symbols); }
};

// A whole assembly on an assembler kept by the test: the tree of the last file stays until
// the next file starts.
class RunHarness {
 public:
  int run(const std::map<std::string, std::string>& sources, const std::vector<std::string>& args) {
    files.files.insert(sources.begin(), sources.end());
    return as.run(args);
  }

  const SymbolTable& symbols() const { return as.symbol_table(); }

 private:
  MemoryFileSystem files;
  std::string out;
  std::string err;
  StringOutputStream out_stream{out};
  StringOutputStream err_stream{err};
  FixedClock clock{kFixedEpoch};
  Platform platform{files, clock, out_stream, err_stream};
  Assembler as{platform};
};

// ---------------------------------------------------------------------------------------
// Scanning names.

struct NameCase {
  const char* text;
  NameKind kind;
  std::uint16_t value;
  std::uint16_t attr;
  const char* name;  // stored name of an ordinary symbol
  std::vector<int> codes;
  const char* rest;
};

const NameCase kNameCases[] = {
    // Registers and peripheral registers: no range check here.
    {"R0", NAME_RESERVED, 0, 9, "", {}, ""},
    {"R255", NAME_RESERVED, 255, 9, "", {}, ""},
    {"R256", NAME_RESERVED, 256, 9, "", {}, ""},
    {"R007", NAME_RESERVED, 7, 9, "", {}, ""},
    {"r12", NAME_RESERVED, 12, 9, "", {}, ""},
    {"P0", NAME_RESERVED, 256, 9, "", {}, ""},
    {"P255", NAME_RESERVED, 511, 9, "", {}, ""},
    {"R32767", NAME_RESERVED, 32767, 9, "", {}, ""},
    {"R70000", NAME_RESERVED, 4464, 9, "", {}, ""},
    {"R1234567", NAME_RESERVED, 12345, 9, "", {1}, ""},
    {"R65536", NAME_RESERVED, 0, 9, "", {}, ""},
    {"R5,R6", NAME_RESERVED, 5, 9, "", {}, ",R6"},
    // R and P names that are no register names.
    {"R", NAME_SYMBOL, 0, 0, "R     ", {}, ""},
    {"P", NAME_SYMBOL, 0, 0, "P     ", {}, ""},
    {"R1A", NAME_SYMBOL, 0, 0, "R1A   ", {}, ""},
    {"RX", NAME_SYMBOL, 0, 0, "RX    ", {}, ""},
    {"R1$", NAME_SYMBOL, 0, 0, "R1$   ", {}, ""},
    {"R40000", NAME_SYMBOL, 0, 0, "R40000", {}, ""},
    {"R32768", NAME_SYMBOL, 0, 0, "R32768", {}, ""},
    {"P40000", NAME_SYMBOL, 0, 0, "P40000", {}, ""},
    {"P99999", NAME_SYMBOL, 0, 0, "P99999", {}, ""},
    {"R 5", NAME_SYMBOL, 0, 0, "R     ", {}, " 5"},
    // The status register, the location and the accumulators.
    {"ST", NAME_RESERVED, 0, 0, "", {}, ""},
    {"st", NAME_RESERVED, 0, 0, "", {}, ""},
    {"STX", NAME_SYMBOL, 0, 0, "STX   ", {}, ""},
    {"S", NAME_SYMBOL, 0, 0, "S     ", {}, ""},
    {"$", NAME_RESERVED, 0x014E, 0x08, "", {}, ""},
    {"$1", NAME_SYMBOL, 0, 0, "$1    ", {}, ""},
    {"$$", NAME_SYMBOL, 0, 0, "$$    ", {}, ""},
    {"A", NAME_RESERVED, 0, 9, "", {}, ""},
    {"B", NAME_RESERVED, 1, 9, "", {}, ""},
    {"AB", NAME_SYMBOL, 0, 0, "AB    ", {}, ""},
    {"BA", NAME_SYMBOL, 0, 0, "BA    ", {}, ""},
    {"A1", NAME_SYMBOL, 0, 0, "A1    ", {}, ""},
    // A name must begin with a letter or $.
    {"1ABC", NAME_SYMBOL, 0, 0, "ABC   ", {9}, ""},
    {",X", NAME_SYMBOL, 0, 0, "X     ", {9}, ""},
    {"+A", NAME_RESERVED, 0, 9, "", {9}, ""},
    {", X", NAME_NONE, 0, 0, "", {9}, " X"},
    {"12", NAME_NONE, 0, 0, "", {9}, ""},
    {"", NAME_NONE, 0, 0, "", {9}, ""},
    // Six significant characters; lower case is upper case.
    {"COUNTER1", NAME_SYMBOL, 0, 0, "COUNTE", {1}, ""},
    {"ABCDEFGHIJ", NAME_SYMBOL, 0, 0, "ABCDEF", {1}, ""},
    {"loop", NAME_SYMBOL, 0, 0, "LOOP  ", {}, ""},
    {"LAB+1", NAME_SYMBOL, 0, 0, "LAB   ", {}, "+1"},
    {"LAB:", NAME_SYMBOL, 0, 0, "LAB   ", {}, ":"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.text; }

class NameScan : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameScan, BothPasses) {
  const NameCase& c = GetParam();
  Harness h;
  // Pass 1 enters the name; pass 2 finds it and records the codes.
  for (const bool pass_two : {false, true}) {
    const Harness::Scan s = h.scan(c.text, pass_two);
    const char* pass = pass_two ? "pass 2: " : "pass 1: ";
    EXPECT_EQ(s.kind, c.kind) << pass << c.text;
    EXPECT_EQ(s.value, c.value) << pass << c.text;
    EXPECT_EQ(s.attr, c.attr) << pass << c.text;
    EXPECT_EQ(s.name, c.name) << pass << c.text;
    EXPECT_EQ(s.codes, pass_two ? c.codes : std::vector<int>{}) << pass << c.text;
    EXPECT_EQ(s.rest, c.rest) << pass << c.text;
    if (c.kind == NAME_SYMBOL) {
      EXPECT_EQ(s.found, pass_two) << c.text;
    }
  }
  // Predefined names never reach the tree.
  if (c.kind != NAME_SYMBOL) {
    EXPECT_EQ(h.descending_names(), std::vector<std::string>{}) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NameScan, ::testing::ValuesIn(kNameCases));

TEST(NameScan, FoundSymbolHandsOutItsValueAndWholeFlagsWord) {
  Harness h;
  const Harness::Scan first = h.scan("COUNTE", false);
  first.symbol->value = 0x1234;
  first.symbol->flags = 0x4D;
  const Harness::Scan s = h.scan("counter1+1", true);
  EXPECT_EQ(s.kind, NAME_SYMBOL);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.symbol, first.symbol);
  EXPECT_EQ(s.value, 0x1234);
  EXPECT_EQ(s.attr, 0x4D);
  EXPECT_EQ(s.codes, std::vector<int>{1});
  EXPECT_EQ(s.rest, "+1");
  EXPECT_EQ(h.descending_names(), std::vector<std::string>{"COUNTE"});
}

TEST(NameScan, NameFirstMetInPassTwoIsEnteredWithACode) {
  Harness h;
  const Harness::Scan s = h.scan("LATE", true);
  EXPECT_EQ(s.kind, NAME_SYMBOL);
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.value, 0);
  EXPECT_EQ(s.attr, 0);
  EXPECT_EQ(s.codes, std::vector<int>{23});
  ASSERT_NE(h.find("LATE"), nullptr);
  EXPECT_EQ(h.find("LATE")->flags, 0);
}

TEST(NameScan, RegisterNamesInWholeAssemblies) {
  // Values through DATA words; R40000 and RX are ordinary symbols a line can define, R256
  // is a register name and may not be a label.
  struct Case {
    const char* source;
    const char* code;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {" DATA R007,P255,R70000,A,B", "00 07 01 FF 11 70 00 00 00 01", {}},
      {"R40000 EQU 5\nRX EQU 6\n DATA R40000,RX", "00 05 00 06", {}},
      {"R256 EQU 5\n DATA R256", "01 00", {"Reserved symbol"}},
      {"ST EQU 5", "", {"Reserved symbol"}},
      {"$ EQU 5", "", {"Reserved symbol"}},
      {" DATA ST", "C:0000", {"Undefined symbol"}},
  };
  for (const Case& c : cases) {
    const AssemblyRun run = assemble(std::string(c.source) + "\n", {"-l"});
    EXPECT_EQ(object_code(run.file("t.mpo")), c.code) << c.source;
    std::vector<std::string> messages;
    std::size_t at = 0;
    while ((at = run.out.find(" *********  ", at)) != std::string::npos) {
      at += 12;
      messages.push_back(run.out.substr(at, run.out.find('\n', at) - at));
    }
    EXPECT_EQ(messages, c.messages) << c.source;
  }
}

// ---------------------------------------------------------------------------------------
// Name order and tree shape.

TEST(NameOrder, CompareNames) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    int result;
  };
  const Case cases[] = {
      {"ABC   ", "ABC   ", 6, 0},  {"ABC   ", "ABC1  ", 6, +1},  // the padding space sorts first
      {"ABC1  ", "ABC   ", 6, -1}, {"ABC   ", "ABCD  ", 6, +1}, {"ABC1  ", "ABCD  ", 6, +1},
      {"$     ", "0     ", 6, +1}, {"9     ", "A     ", 6, +1}, {"ZETA  ", "ALPHA ", 6, -1},
      {"ABCX", "ABCY", 3, 0},  // only n characters count
      {"ABCX", "ABCY", 4, +1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SymbolTable::compare_names(c.a, c.b, c.n), c.result) << c.a << " / " << c.b;
  }
}

TEST(TreeShape, GreaterNamesGoLeft) {
  Harness h;
  for (const char* name : {"M", "D", "X"}) h.scan(name, false);
  const Shape shape = h.shape();
  EXPECT_EQ(shape.root, "M     ");
  EXPECT_EQ(shape.nodes.at("M     ").right, "D     ");
  EXPECT_EQ(shape.nodes.at("M     ").left, "X     ");
  EXPECT_EQ(shape.nodes.at("M     ").depth, 0u);
  EXPECT_EQ(shape.nodes.at("X     ").depth, 1u);
  EXPECT_EQ(shape.nodes.at("D     ").depth, 1u);
  EXPECT_EQ(h.descending_names(), (std::vector<std::string>{"X     ", "M     ", "D     "}));
}

TEST(TreeShape, BAndCByLookup) {
  // The names B, A and C themselves (the scanner would take A and B as registers).
  Harness h;
  SymbolTable& t = h.symbols;
  for (const char* name : {"B", "A", "C"}) {
    const SymbolTable::Lookup entered = t.lookup_symbol(padded(name).c_str());
    EXPECT_FALSE(entered.found);
    EXPECT_EQ(name_of(entered.node), padded(name).substr(0, 6));
  }
  Shape shape = h.shape();
  EXPECT_EQ(shape.root, "B     ");
  EXPECT_EQ(shape.nodes.at("B     ").right, "A     ");
  EXPECT_EQ(shape.nodes.at("B     ").left, "C     ");
  EXPECT_EQ(h.descending_names(), (std::vector<std::string>{"C     ", "B     ", "A     "}));
  // Finding a name moves nothing.
  const SymbolTable::Lookup again = t.lookup_symbol(padded("A").c_str());
  EXPECT_TRUE(again.found);
  EXPECT_EQ(name_of(again.node), "A     ");
  shape = h.shape();
  EXPECT_EQ(shape.root, "B     ");
  EXPECT_EQ(shape.nodes.size(), 3u);
}

// Only a name marked as defined again keeps a first definition, and the first one kept
// stays; the table's release forgets them.
TEST(FirstDefinitions, KeptForNamesDefinedAgainAndFirstWins) {
  Harness h;
  SymbolTable& t = h.symbols;
  const SymbolNode& once = *t.lookup_symbol(padded("ONCE").c_str()).node;
  const SymbolNode& twice = *t.lookup_symbol(padded("TWICE").c_str()).node;
  t.mark_defined_again(twice);
  EXPECT_EQ(t.first_definition(twice), nullptr) << "marked, not met yet";
  t.remember_first_definition(once, {3, 1, 0, "ONCE"});
  t.remember_first_definition(twice, {4, 1, 2, "TWICE"});
  t.remember_first_definition(twice, {9, 1, 0, "TWICE"});
  t.mark_defined_again(twice);
  EXPECT_EQ(t.first_definition(once), nullptr);
  const DefinitionPlace* first = t.first_definition(twice);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->line, 4u);
  EXPECT_EQ(first->file, 2u);
  EXPECT_EQ(first->spelling, "TWICE");
  t.free_symbol_tree();
  const SymbolNode& entered = *t.lookup_symbol(padded("TWICE").c_str()).node;
  EXPECT_EQ(t.first_definition(entered), nullptr);
}

TEST(TreeShape, NodesStayPutWhileTheTableGrows) {
  // Enough names for the hash to grow many times and the nodes to fill several chunks.
  Harness h;
  SymbolTable& t = h.symbols;
  std::vector<std::pair<std::string, SymbolNode*>> entered;
  for (int n = 0; n < 20000; ++n) {
    const std::string name = padded("N" + std::to_string(n));
    const SymbolTable::Lookup lookup = t.lookup_symbol(name.c_str());
    ASSERT_FALSE(lookup.found) << name;
    lookup.node->value = static_cast<std::uint16_t>(n);
    entered.emplace_back(name, lookup.node);
  }
  for (const auto& [name, node] : entered) {
    const SymbolTable::Lookup again = t.lookup_symbol(name.c_str());
    ASSERT_TRUE(again.found) << name;
    ASSERT_EQ(again.node, node) << name;
    EXPECT_EQ(name_of(node), name.substr(0, 6));
  }
  EXPECT_EQ(entered[12345].second->value, 12345);
  EXPECT_EQ(h.descending_names().size(), entered.size());
}

TEST(TreeShape, PrefixSortsBeforeLongerNames) {
  Harness h;
  for (const char* name : {"ABC", "ABC1", "ABCD"}) h.scan(name, false);
  const Shape shape = h.shape();
  EXPECT_EQ(shape.root, "ABC   ");
  EXPECT_EQ(shape.nodes.at("ABC   ").right, "");
  EXPECT_EQ(shape.nodes.at("ABC   ").left, "ABC1  ");
  EXPECT_EQ(shape.nodes.at("ABC1  ").left, "ABCD  ");
  EXPECT_EQ(h.descending_names(), (std::vector<std::string>{"ABCD  ", "ABC1  ", "ABC   "}));
}

// The test's rebuilding of a tree from its order and depths, on depths that form no tree.
TEST(TreeShape, ShapeOfDepthsThatFormNoTree) {
  EXPECT_EQ(shape_of({{"B", 0}, {"A", 0}}).root, "<bad>");
  EXPECT_EQ(shape_of({{"C", 0}, {"B", 2}, {"A", 2}}).nodes.at("B").left, "<bad>");
  EXPECT_EQ(shape_of({{"C", 0}, {"B", 1}, {"A", 1}}).nodes.at("C").right, "<bad>");
  const Shape zigzag = shape_of({{"C", 0}, {"B", 2}, {"A", 1}});
  EXPECT_EQ(zigzag.nodes.at("C").right, "A");
  EXPECT_EQ(zigzag.nodes.at("A").left, "B");
}

// A plain recursive insertion into a tree of greater names to the left.
class NaiveTree {
 public:
  void insert(const std::string& name) {
    if (shape_.root.empty()) {
      shape_.root = name;
      shape_.nodes[name] = ShapeNode{};
      return;
    }
    insert_below(shape_.root, name, 1);
  }

  const Shape& shape() const { return shape_; }

 private:
  void insert_below(const std::string& at, const std::string& name, unsigned depth) {
    if (name == at) return;
    std::string& child = name > at ? shape_.nodes[at].left : shape_.nodes[at].right;
    if (child.empty()) {
      child = name;
      shape_.nodes[name] = ShapeNode{{}, {}, depth};
      return;
    }
    const std::string next = child;
    insert_below(next, name, depth + 1);
  }

  Shape shape_;
};

// Names that are never predefined: the first letter is none of A, B, P, R and S, and $
// always has company. Some are longer than six characters, so that truncation makes
// duplicates, and the small alphabet makes shared prefixes frequent.
std::string random_name(std::mt19937& random) {
  static const std::string first = "CDEFXYZ$";
  static const std::string rest = "0129CDEZ$";
  std::uniform_int_distribution<std::size_t> length(1, 8);
  std::string name(1, first[random() % first.size()]);
  const std::size_t n = length(random);
  while (name.size() < n || (name == "$")) name += rest[random() % rest.size()];
  return name;
}

void expect_same_shape(const Harness& h, const NaiveTree& naive, const std::string& what) {
  const Shape shape = h.shape();
  const Shape& expected_shape = naive.shape();
  ASSERT_EQ(shape.root, expected_shape.root) << what;
  EXPECT_EQ(shape.nodes.size(), expected_shape.nodes.size()) << what;
  for (const auto& [name, expected] : expected_shape.nodes) {
    ASSERT_EQ(shape.nodes.count(name), 1u) << what << ": " << name;
    const ShapeNode& node = shape.nodes.at(name);
    EXPECT_EQ(node.left, expected.left) << what << ": left of " << name;
    EXPECT_EQ(node.right, expected.right) << what << ": right of " << name;
    EXPECT_EQ(node.depth, expected.depth) << what << ": depth of " << name;
  }
  // The walk meets every name once, in descending order.
  std::vector<std::string> expected_walk;
  for (const auto& entry : expected_shape.nodes) expected_walk.push_back(entry.first);
  std::reverse(expected_walk.begin(), expected_walk.end());
  EXPECT_EQ(h.descending_names(), expected_walk) << what;
}

TEST(TreeShape, MatchesNaiveInsertionForAnyOrder) {
  for (const unsigned seed : {1u, 2u, 3u, 42u, 1997u}) {
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back(random_name(random));

    std::vector<std::string> ascending;
    for (const std::string& name : names) ascending.push_back(padded(name).substr(0, 6));
    std::sort(ascending.begin(), ascending.end());
    ascending.erase(std::unique(ascending.begin(), ascending.end()), ascending.end());
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());

    const std::vector<std::pair<std::string, std::vector<std::string>>> orders = {
        {"random", names}, {"ascending", ascending}, {"descending", descending}};
    for (const auto& [order, sequence] : orders) {
      const std::string what = order + " order, seed " + std::to_string(seed);
      Harness h;
      NaiveTree naive;
      std::set<std::string> seen;
      for (const std::string& name : sequence) {
        // Through the scanner, as the source brings names in; trailing spaces end the name.
        const std::string stored = padded(name).substr(0, 6);
        const Harness::Scan s = h.scan(name, false);
        EXPECT_EQ(s.found, seen.count(stored) == 1) << what << ": " << name;
        EXPECT_EQ(s.name, stored) << what;
        seen.insert(stored);
        naive.insert(stored);
      }
      expect_same_shape(h, naive, what);
      if (order != "random") {
        // Sorted input makes a chain: each name one level below the one before.
        EXPECT_EQ(h.find(sequence.back())->depth, sequence.size() - 1) << what;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Reference lists. A whole assembly runs on an assembler kept by the test; the tree of
// the last file stays until the next file starts.

using Refs = std::vector<std::pair<std::uint32_t, std::uint16_t>>;  // line, file word

Refs refs_of(const SymbolTable& table, const std::string& name) {
  Refs refs;
  const SymbolTable::Number number = table.find_number(SymbolTable::key_of(padded(name).c_str()));
  if (number == SymbolTable::kNoNumber) return {{0, 0xFFFF}};
  for (const RefNode* r = table.references(number); r != nullptr; r = r->next)
    refs.emplace_back(r->line, r->file);
  return refs;
}

TEST(References, OnlyInPassTwoWhileCrossReferenceIsOn) {
  Harness h;
  ListOptions map_on;
  map_on.list_opt_xref = true;
  h.pass.set_list(map_on);
  // Line 12 of the source.
  for (int i = 0; i < 12; ++i) h.lines.count_line();
  h.scan("LOOP", false, NAME_DEFINING);
  EXPECT_EQ(refs_of(h.symbols, "LOOP"), Refs{});
  h.scan("LOOP", true, NAME_DEFINING);
  h.scan("LOOP", true);
  // Line 7 of the second COPY file.
  h.lines.number_copy_file();
  h.lines.number_copy_file();
  h.lines.enter_copy_file();
  for (int i = 0; i < 7; ++i) h.lines.count_line();
  h.scan("LOOP+1", true);
  h.scan("LOOP", true, NAME_DEFINING);
  // Predefined names get no references; nothing is recorded while the map is off.
  h.scan("R5", true);
  h.pass.set_list({});
  h.scan("LOOP", true);
  EXPECT_EQ(refs_of(h.symbols, "LOOP"),
            (Refs{{12, REF_DEFINITION}, {12, 0}, {7, 2}, {7, REF_DEFINITION + 2}}));
  EXPECT_EQ(h.descending_names(), std::vector<std::string>{"LOOP  "});
}

const char* const kRefSource =
    "START  NOP\n"               // 1
    "       JMP  LOOP\n"         // 2
    "LOOP   JMP  LOOP\n"         // 3: the label's own reference comes first
    "       COPY INC.ASM\n"      // 4
    "       DATA START,INNER\n"  // 5
    "       REF  EXT\n"          // 6: a REF line defines
    "       DATA EXT\n"          // 7
    "       DEF  START\n"        // 8: a DEF line uses
    "       DATA NOSUCH\n";      // 9
const char* const kRefCopy =
    "       DATA LOOP\n"  // A1
    "INNER  NOP\n";       // A2

TEST(References, RecordedInPassTwoWithDefinitionMarks) {
  RunHarness h;
  EXPECT_EQ(h.run({{"t.asm", kRefSource}, {"INC.ASM", kRefCopy}}, {"-x", "t.asm"}), 1);
  const std::uint16_t D = REF_DEFINITION;
  EXPECT_EQ(refs_of(h.symbols(), "START"), (Refs{{1, D}, {5, 0}, {8, 0}}));
  EXPECT_EQ(refs_of(h.symbols(), "LOOP"), (Refs{{2, 0}, {3, D}, {3, 0}, {1, 1}}));
  EXPECT_EQ(refs_of(h.symbols(), "INNER"), (Refs{{2, D + 1}, {5, 0}}));
  EXPECT_EQ(refs_of(h.symbols(), "EXT"), (Refs{{6, D}, {7, 0}}));
  EXPECT_EQ(refs_of(h.symbols(), "NOSUCH"), (Refs{{9, 0}}));
}

TEST(References, NoneWithoutCrossReference) {
  RunHarness h;
  h.run({{"t.asm", kRefSource}, {"INC.ASM", kRefCopy}}, {"t.asm"});
  std::size_t with_refs = 0;
  h.symbols().for_each_number_descending(
      [&](SymbolTable::Number n) { with_refs += h.symbols().references(n) != nullptr; });
  EXPECT_EQ(with_refs, 0u);
  EXPECT_EQ(descending_names(h.symbols()).size(), 5u);
}

TEST(References, StartAtTheOptionLine) {
  RunHarness h;
  h.run({{"t.asm",
          "FIRST  NOP\n"                   // 1
          "       DATA FIRST\n"            // 2
          "       OPTION X\n"              // 3
          "       DATA FIRST\n"            // 4
          "SECOND DATA FIRST,SECOND\n"}},  // 5
        {"t.asm"});
  EXPECT_EQ(refs_of(h.symbols(), "FIRST"), (Refs{{4, 0}, {5, 0}}));
  EXPECT_EQ(refs_of(h.symbols(), "SECOND"), (Refs{{5, REF_DEFINITION}, {5, 0}}));
}

TEST(References, TreeIsReleasedBeforeTheNextFile) {
  RunHarness h;
  h.run({{"a.asm", "ALPHA  NOP\n       DATA ALPHA\n"},
         {"b.asm", "BETA   NOP\n       DATA BETA,BETA\n"}},
        {"-x", "a.asm", "b.asm"});
  EXPECT_EQ(descending_names(h.symbols()), std::vector<std::string>{"BETA  "});
  EXPECT_EQ(refs_of(h.symbols(), "BETA"), (Refs{{1, REF_DEFINITION}, {2, 0}, {2, 0}}));
  EXPECT_EQ(shape_of(h.symbols()).root, "BETA  ");
}

}  // namespace
}  // namespace kora::testing
