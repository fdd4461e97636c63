// The object header against a model: random sources declare, define and use names in random
// order; the model enters the names into a plain tree in the order pass 1 first meets them
// and makes the two mutually recursive header walks on it, recursion and all. The header
// fields (tag, value, name, in order) and the REF numbers that the external words carry
// must be the model's, whatever shape the tree takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/assembly_run.h"

namespace kora::testing {
namespace {

std::string padded(std::string name) {
  name.resize(6, ' ');
  return name;
}

std::string hex_word(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// A term of an operand field: a name plus an offset, "$" plus an offset, or (no name) a
// constant.
struct Term {
  std::string name;  // as stored: at most six characters, unpadded
  unsigned offset = 0;
};

// One source line. Names enter the tree as pass 1 meets them: the label, then the terms
// from left to right.
struct Statement {
  std::string label;
  std::string operation;  // "" for a label alone; BYTE, DATA, EQU, REF, DEF, SDEF, AORG
  std::vector<Term> terms;
};

bool names_a_symbol(const Term& term) { return !term.name.empty() && term.name != "$"; }

// The header and the external words as the plain tree and its two walks give them.
class HeaderModel {
 public:
  explicit HeaderModel(const std::vector<Statement>& source) {
    std::uint16_t location = 0;
    std::uint16_t relocatable_size = 0;
    bool absolute_section = false;
    for (const Statement& s : source) {
      if (!s.label.empty()) enter(s.label);
      for (const Term& term : s.terms) {
        if (names_a_symbol(term)) enter(term.name);
      }
      if (s.operation == "AORG") {
        relocatable_size = location;
        location = static_cast<std::uint16_t>(s.terms[0].offset);
        absolute_section = true;
      } else if (s.operation == "EQU") {
        const Term& term = s.terms[0];
        Node& node = *nodes_.at(s.label);
        node.defined = true;
        node.absolute = term.name.empty() || absolute_section;
        node.value = static_cast<std::uint16_t>((term.name.empty() ? 0 : location) + term.offset);
      } else if (!s.label.empty()) {
        Node& node = *nodes_.at(s.label);
        node.defined = true;
        node.absolute = absolute_section;
        node.value = location;
      }
      for (const Term& term : s.terms) {
        if (s.operation == "REF") nodes_.at(term.name)->external = true;
        if (s.operation == "DEF" || s.operation == "SDEF") nodes_.at(term.name)->def = true;
        if (s.operation == "SDEF") nodes_.at(term.name)->sdef = true;
      }
      const std::size_t size = s.operation == "DATA" ? 2 : s.operation == "BYTE" ? 1 : 0;
      location = static_cast<std::uint16_t>(location + size * s.terms.size());
    }
    if (!absolute_section) relocatable_size = location;

    header_.push_back("K" + hex_word(relocatable_size) + "NO$IDT  ");
    write_refs(root_.get());
    write_defs(root_.get());

    for (const Statement& s : source) {
      if (s.operation != "DATA") continue;
      for (const Term& term : s.terms) {
        if (names_a_symbol(term) && nodes_.at(term.name)->external) {
          external_words_.push_back("E" + hex_word(ref_numbers_.at(term.name)) +
                                    hex_word(term.offset));
        }
      }
    }
  }

  const std::vector<std::string>& header() const { return header_; }
  const std::vector<std::string>& external_words() const { return external_words_; }

 private:
  struct Node {
    std::string name;
    std::unique_ptr<Node> greater, smaller;
    bool external = false, def = false, sdef = false, defined = false, absolute = false;
    std::uint16_t value = 0;
  };

  // A new name is a leaf: greater names to the left, smaller to the right, never moved.
  void enter(const std::string& name) {
    if (nodes_.count(name) != 0) return;
    auto node = std::make_unique<Node>();
    node->name = name;
    nodes_[name] = node.get();
    std::unique_ptr<Node>* place = &root_;
    while (*place) {
      place = padded(name) > padded((*place)->name) ? &(*place)->greater : &(*place)->smaller;
    }
    *place = std::move(node);
  }

  void write_refs(Node* node) {
    if (node == nullptr) return;
    write_defs(node->greater.get());
    if (node->external) {
      ref_numbers_[node->name] = next_ref_number_++;
      header_.push_back("40000" + padded(node->name));
    }
    write_defs(node->smaller.get());
  }

  void write_defs(Node* node) {
    if (node == nullptr) return;
    write_refs(node->greater.get());
    if (node->defined && node->def) {
      const char tag = node->sdef ? (node->absolute ? ')' : '(') : (node->absolute ? '6' : '5');
      header_.push_back(tag + hex_word(node->value) + padded(node->name));
    }
    write_refs(node->smaller.get());
  }

  std::unique_ptr<Node> root_;
  std::map<std::string, Node*> nodes_;
  std::map<std::string, unsigned> ref_numbers_;
  unsigned next_ref_number_ = 0;
  std::vector<std::string> header_;
  std::vector<std::string> external_words_;
};

// Random sources of 1 to 40 names, each declared by REF, DEF or SDEF or not at all, defined
// by a label or an EQU or not at all, and used in DATA words; the lines come in random order
// (now and then sorted, which makes the tree a chain), neighbours share a line now and then,
// and a third of the sources switch to an absolute section somewhere.
class SourceGenerator {
 public:
  explicit SourceGenerator(unsigned seed) : random_(seed) {}

  std::vector<Statement> statements() {
    std::vector<Statement> lines;
    for (const std::string& name : distinct_names(pick(1, 40))) add_lines_of(name, lines);
    for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[pick(0, i - 1)]);
    if (pick(0, 5) == 0) {
      const bool ascending = pick(0, 1) == 0;
      std::stable_sort(lines.begin(), lines.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? first_name(a) < first_name(b) : first_name(a) > first_name(b);
      });
    }
    lines = merge_neighbours(lines);
    if (pick(0, 2) == 0) {
      const auto at = lines.begin() + static_cast<std::ptrdiff_t>(pick(0, lines.size()));
      lines.insert(at, Statement{"", "AORG", {{"", 0x1000}}});
    }
    return lines;
  }

  // The source text; a name of six characters is now and then spelled longer.
  std::string text(const std::vector<Statement>& lines) {
    std::string source;
    for (const Statement& s : lines) {
      source += spelled(s.label);
      if (!s.operation.empty()) source += " " + s.operation + " ";
      for (std::size_t i = 0; i < s.terms.size(); ++i) {
        const Term& term = s.terms[i];
        if (i > 0) source += ",";
        if (term.name.empty()) {
          source += ">" + hex_word(term.offset);
        } else {
          source += term.name == "$" ? "$" : spelled(term.name);
          if (term.offset != 0) source += "+" + std::to_string(term.offset);
        }
      }
      source += "\n";
    }
    return source;
  }

 private:
  // Plain modulo on the fully specified engine: a seed gives the same source everywhere.
  std::size_t pick(std::size_t low, std::size_t high) { return low + random_() % (high - low + 1); }

  // Names that are never predefined (no A, B, P, R or S first, and $ has company), from a
  // small alphabet so that shared prefixes are frequent.
  std::vector<std::string> distinct_names(std::size_t count) {
    static const std::string first = "CDEFXYZ$";
    static const std::string rest = "0129CDEZ$";
    std::vector<std::string> names;
    while (names.size() < count) {
      std::string name(1, first[pick(0, first.size() - 1)]);
      const std::size_t length = pick(1, 6);
      while (name.size() < length || name == "$") name += rest[pick(0, rest.size() - 1)];
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
  }

  void add_lines_of(const std::string& name, std::vector<Statement>& lines) {
    static const char* const kDeclarations[] = {"", "REF", "DEF", "SDEF"};
    const std::size_t declaration = pick(0, 3);
    if (declaration != 0) lines.push_back(Statement{"", kDeclarations[declaration], {{name, 0}}});
    // A label on a REF name is refused, so an external is only used.
    const std::size_t definition = declaration == 1 ? 0 : pick(0, 4);
    switch (definition) {
      case 1: lines.push_back(Statement{name, "", {}}); break;
      case 2: lines.push_back(Statement{name, "BYTE", {{"", 1}}}); break;
      case 3:
        lines.push_back(Statement{name, "EQU", {{"", static_cast<unsigned>(pick(0, 0xFFFF))}}});
        break;
      case 4:
        lines.push_back(Statement{name, "EQU", {{"$", static_cast<unsigned>(pick(0, 9))}}});
        break;
      default: break;
    }
    // A name that is neither declared nor defined is at least used.
    const std::size_t uses = pick(declaration == 0 && definition == 0 ? 1 : 0, 2);
    for (std::size_t i = 0; i < uses; ++i) {
      lines.push_back(Statement{"", "DATA", {{name, static_cast<unsigned>(pick(0, 20))}}});
    }
  }

  static const std::string& first_name(const Statement& s) {
    return s.label.empty() ? s.terms[0].name : s.label;
  }

  // Declarations of one kind and DATA lines share a line with the one before now and then,
  // and a label alone may take the DATA line behind it.
  std::vector<Statement> merge_neighbours(const std::vector<Statement>& lines) {
    std::vector<Statement> merged;
    for (const Statement& s : lines) {
      if (!merged.empty() && s.label.empty() && pick(0, 1) == 0) {
        Statement& previous = merged.back();
        if (previous.operation == s.operation && s.operation != "EQU") {
          previous.terms.insert(previous.terms.end(), s.terms.begin(), s.terms.end());
          continue;
        }
        if (previous.operation.empty() && s.operation == "DATA") {
          previous.operation = s.operation;
          previous.terms = s.terms;
          continue;
        }
      }
      merged.push_back(s);
    }
    return merged;
  }

  std::string spelled(const std::string& name) {
    if (name.size() < 6 || pick(0, 3) != 0) return name;
    return name + std::string(pick(1, 2), 'Z');
  }

  std::mt19937 random_;
};

TEST(HeaderWalk, MatchesTheRecursiveWalksOnRandomTrees) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SourceGenerator generator(seed);
    const std::vector<Statement> lines = generator.statements();
    const std::string source = generator.text(lines);
    const std::string context = "seed " + std::to_string(seed) + ":\n" + source;
    const HeaderModel model(lines);
    const AssemblyRun run = assemble(source, {"-l"});
    const std::string object = run.file("t.mpo");
    const std::vector<std::string> fields = object_fields(object);
    // The header fields lead the file; the first data field ends them.
    const auto header_end = std::find_if(fields.begin(), fields.end(), [](const std::string& f) {
      return std::string("K456()").find(f[0]) == std::string::npos;
    });
    EXPECT_EQ(std::vector<std::string>(fields.begin(), header_end), model.header()) << context;
    std::vector<std::string> external_words;
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(external_words),
                 [](const std::string& f) { return f[0] == 'E'; });
    EXPECT_EQ(external_words, model.external_words()) << context;
    EXPECT_EQ(check_object_file(object), std::vector<std::string>{}) << context;
    // Only names used but never defined and names spelled long are reported, so every line
    // was taken as the model takes it.
    for (const int code : message_codes(run.out)) {
      EXPECT_TRUE(code == 1 || code == 7) << "code " << code << ", " << context << run.out;
    }
    if (HasFailure()) break;  // one seed's source is enough to go on
  }
}

}  // namespace
}  // namespace kora::testing
