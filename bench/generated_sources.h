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

}  // namespace kora::bench
