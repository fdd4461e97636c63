// Where generated code goes. Every code byte and word is emitted at the location counter,
// which the emitter advances; in pass 2 it goes into the object records (outside a dummy
// section) and into the listing's byte columns. The location directives' load addresses
// go the same way, and between the passes the emitter starts the object's records.
#pragma once

#include <cstdint>

namespace kora {

class Listing;
class LocationCounter;
class ObjectWriter;
class Pass;
class PassOneNotes;
class SymbolTable;
struct FileState;

class Emitter {
 public:
  // In pass 1 what an instruction emits goes to pass 1's notes.
  Emitter(const Pass& pass, LocationCounter& location, ObjectWriter& object, Listing& listing,
          SymbolTable& symbols, PassOneNotes& notes, const FileState& file)
      : pass_(pass),
        location_(location),
        object_(object),
        listing_(listing),
        symbols_(symbols),
        notes_(notes),
        file_(file) {}

  void start_file();
  void start_pass() { dummy_section_ = false; }

  void emit_byte(std::uint16_t value);
  // A word with the attributes of its value; ref is the REF number of an external one.
  void emit_word(std::uint16_t value, std::uint16_t attr, std::uint16_t ref);
  // In pass 2, outside a dummy section: the load address of what follows, in the current
  // section.
  void load_address(std::uint16_t address);
  // From DORG to the next AORG or RORG nothing reaches the object file.
  void enter_dummy_section() { dummy_section_ = true; }
  void leave_dummy_section() { dummy_section_ = false; }
  // Pass 1 has met an origin or reservation directive: code from here on does not come
  // before every origin.
  void note_origin();

  // Between the passes: the program header with the relocatable section's size, the
  // symbols' REF and DEF fields, and load address 0 when code came before any origin.
  void begin_pass_two();

 private:
  const Pass& pass_;
  LocationCounter& location_;
  ObjectWriter& object_;
  Listing& listing_;
  SymbolTable& symbols_;
  PassOneNotes& notes_;
  const FileState& file_;
  bool dummy_section_ = false;
  bool origin_seen_ = false;
  bool code_before_origin_ = false;
};

}  // namespace kora
