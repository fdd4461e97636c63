// The REF and DEF fields of the object header, one walk over the symbol tree between the
// passes; it also numbers the external symbols and marks every symbol pending for pass 2.
#pragma once

namespace kora {

class ObjectWriter;
class SymbolTable;

void write_symbol_fields(SymbolTable& symbols, ObjectWriter& object);

}  // namespace kora
