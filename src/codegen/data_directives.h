// TEXT, RTEXT, BYTE, RBYTE, DATA and RDATA, and the string and list scanning they share
// with IDT, TITL, DEF, SDEF and REF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "symbols/attributes.h"

namespace kora {

class Diagnostics;
class Emitter;
class ExpressionEvaluator;
class Listing;
class LocationCounter;
class Pass;
class PassOneNotes;
class Scanner;

class DataDirectives {
 public:
  // Pass 1's notes learn of a BYTE or DATA statement whose listing the options cut, which
  // pass 2 runs again rather than emitting the bytes noted.
  DataDirectives(Scanner& scan, ExpressionEvaluator& expr, const LocationCounter& location,
                 Emitter& emitter, Listing& listing, PassOneNotes& notes, const Pass& pass,
                 Diagnostics& diag)
      : scan_(scan),
        expr_(expr),
        location_(location),
        emitter_(emitter),
        listing_(listing),
        notes_(notes),
        pass_(pass),
        diag_(diag) {}

  void directive_text();
  // The value a label on the line takes: the address of the string's last byte, the byte
  // emitted last but one.
  LabelValue directive_rtext();
  void directive_byte(bool exchange);
  void directive_data(bool exchange);

  // Counts the characters of the quoted string at current_char and puts scan_ptr back on
  // its first character, for take_string_char.
  int scan_quoted_string();
  // Copies up to width characters of a scanned string of n characters into out, a
  // doubled quote as one quote character; returns how many were copied.
  std::size_t copy_quoted_string(int n, char* out, std::size_t width);
  // Steps to the next operand of a list; false when the list has ended.
  bool next_operand();

 private:
  bool scan_string_sign();

  Scanner& scan_;
  ExpressionEvaluator& expr_;
  const LocationCounter& location_;
  Emitter& emitter_;
  Listing& listing_;
  PassOneNotes& notes_;
  const Pass& pass_;
  Diagnostics& diag_;

  // Position in source_line of the last character of the string just scanned.
  std::size_t string_end_ = 0;
};

}  // namespace kora
