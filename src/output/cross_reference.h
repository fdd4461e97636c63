// The reports at the end of the listing: the undefined symbols and the cross-reference map.
#pragma once

#include <cstdint>

namespace kora {

class Listing;
class Pass;
class SymbolTable;
struct RefNode;
struct SymbolNode;

class CrossReference {
 public:
  CrossReference(Listing& listing, const SymbolTable& symbols, const Pass& pass)
      : listing_(listing), symbols_(symbols), pass_(pass) {}

  void undefined_symbols_print();
  void cross_reference_report();

 private:
  void xref_print(const SymbolNode& node, const RefNode* references);
  void xref_put_char(char c) { xref_line_[xref_out_ptr_++] = c; }
  void xref_put_spaces(int count);
  void xref_put_hex_byte(std::uint16_t v);
  void xref_put_text(const char* text);
  void xref_put_line_ref(std::uint32_t file, std::uint32_t line);
  void xref_write_line();

  Listing& listing_;
  const SymbolTable& symbols_;
  const Pass& pass_;

  // Lives for the whole run: only the first file with an undefined symbol gets the heading.
  bool undef_header_pending_ = true;
  // One map line: at most 80 characters.
  char xref_line_[82] = {};
  int xref_out_ptr_ = 0;
};

}  // namespace kora
