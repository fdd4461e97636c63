// What a module holds, as text, for comparing a module with the one its disassembly
// assembles to. Used by the round-trip tests and the fuzz target of the object readers, so it
// needs nothing of the test framework.
#pragma once

#include <set>
#include <string>

#include "objfile/module.h"
#include "text/hex.h"

namespace kora::testing {

// The identifier and the relocatable size; the references and the definitions as sets,
// since their order follows the assembler's symbol tree; then each run of data under its
// load address ("A0000:" or "9F000:"), the bytes in hex, relocatable words as "C:0012" and
// external words by name, "E[PRINT]:0002".
inline std::string module_content(const objfile::Module& module) {
  std::string text = module.identifier + " size " + hex_word(module.relocatable_size);
  std::set<std::string> symbols;
  for (const std::string& name : module.references) symbols.insert("REF " + name);
  for (const objfile::Definition& d : module.definitions) {
    symbols.insert((d.secondary ? "SDEF " : "DEF ") + d.name + " " + hex_word(d.value) +
                   (d.absolute ? " abs" : " rel"));
  }
  for (const std::string& symbol : symbols) text += "\n" + symbol;

  using Kind = objfile::Content::Kind;
  std::string load = "A0000";
  bool data_since_load = false;
  for (const objfile::Content& content : module.contents) {
    const std::string value = hex_word(content.value);
    if (content.kind == Kind::LoadAbsolute || content.kind == Kind::LoadRelocatable) {
      load = (content.kind == Kind::LoadAbsolute ? "9" : "A") + value;
      data_since_load = false;
      continue;
    }
    if (!data_since_load) text += "\n" + load + ":";
    data_since_load = true;
    if (content.kind == Kind::AbsoluteWord) {
      text += " " + value.substr(0, 2) + " " + value.substr(2, 2);
    } else if (content.kind == Kind::Byte) {
      text += " " + value.substr(2, 2);
    } else if (content.kind == Kind::RelocatableWord) {
      text += " C:" + value;
    } else {
      const std::size_t ref = content.reference;
      text +=
          " E[" + (ref < module.references.size() ? module.references[ref] : "?") + "]:" + value;
    }
  }
  return text;
}

}  // namespace kora::testing
