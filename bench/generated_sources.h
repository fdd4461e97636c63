// Generated sources for the benchmarks: sizes chosen by the caller.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kora::bench {

inline std::string label_name(long k) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name(6, 'L');
  for (int i = 5; i >= 1; --i, k /= 36) name[static_cast<std::size_t>(i)] = kDigits[k % 36];
  return name;
}

// Labels defined in ascending order make the symbol tree a chain: the worst case for
// lookups that walk the tree.
inline std::string sorted_labels_source(long labels) {
  std::string source = " RORG 0\n";
  for (long k = 0; k < labels; ++k) {
    source += label_name(k) + "\tEQU " + std::to_string(k % 65536) + "\n";
  }
  for (long k = 0; k < labels; ++k) source += "\tDATA " + label_name(k) + "\n";
  return source;
}

// The same labels defined in a shuffled order (the uses stay in order): the baseline the
// sorted case is measured against.
inline std::string random_labels_source(long labels) {
  std::vector<long> order(static_cast<std::size_t>(labels));
  for (long k = 0; k < labels; ++k) order[static_cast<std::size_t>(k)] = k;
  std::shuffle(order.begin(), order.end(), std::mt19937(1));
  std::string source = " RORG 0\n";
  for (const long k : order) source += label_name(k) + "\tEQU " + std::to_string(k % 65536) + "\n";
  for (long k = 0; k < labels; ++k) source += "\tDATA " + label_name(k) + "\n";
  return source;
}

// A mix of one-, two- and three-byte instructions, jumps, calls and data, a label every
// fourth line and a new origin every 200 lines.
inline std::string statement_mix_source(long lines) {
  static const char* const kPattern[] = {"NOP",          "MOV %18,A", "MOV %18,R4", "JNZ {b}",
                                         "BR @{f}",      "INC A",     "JZ {b}",     "CALL @{b}",
                                         "BYTE 1,2,3,4", "MOV R18,A"};
  std::string source = " RORG 0\n";
  for (long i = 0; i < lines; ++i) {
    if (i != 0 && i % 200 == 0) source += " RORG 0\n";
    const long k = i / 4;
    std::string op = kPattern[i % 10];
    const std::size_t back = op.find("{b}");
    if (back != std::string::npos) op.replace(back, 3, label_name(k));
    const std::size_t ahead = op.find("{f}");
    if (ahead != std::string::npos) op.replace(ahead, 3, label_name(k));
    source += (i % 4 == 0 ? label_name(k) : std::string()) + "\t" + op + "\n";
  }
  return source;
}

// A module of many definitions, in blocks of 200 lines: relocatable code that defines a DEF
// label every fourth line, then absolute code (restarted behind a DORG, so no overlap) whose
// words point at the labels of the block before, so that they are relocatable words in an
// absolute section.
inline std::string defined_labels_source(long lines) {
  static const char* const kRelocatable[] = {"NOP", "MOV  %18,R4", "BR   @{t}", "INC  A",
                                             "DATA {t}"};
  static const char* const kAbsolute[] = {"BR   @{t}", "MOV  %18,A", "DATA {t}+2", "CALL @{t}(B)",
                                          "JMP  $+4"};
  std::string source;
  for (long i = 0; i < lines; ++i) {
    const bool absolute = i / 200 % 2 == 1;
    if (i % 200 == 0) source += absolute ? " DORG 0\n AORG >8000\n" : " RORG 0\n";
    std::string op = absolute ? kAbsolute[i % 5] : kRelocatable[i % 5];
    const std::size_t t = op.find("{t}");
    if (t != std::string::npos) op.replace(t, 3, label_name((absolute ? i - 200 : i) / 4));
    if (!absolute && i % 4 == 0) source += " DEF " + label_name(i / 4) + "\n" + label_name(i / 4);
    source += "\t" + op + "\n";
  }
  return source;
}

}  // namespace kora::bench
