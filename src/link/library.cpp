#include "link/library.h"

#include <set>
#include <string>

namespace kora::link {
namespace {

class Unresolved {
 public:
  void add(const objfile::Module& module) {
    for (const objfile::Definition& definition : module.definitions) {
      defined_.insert(definition.name);
      names_.erase(definition.name);
    }
    for (const std::string& name : module.references) {
      if (!defined_.contains(name)) names_.insert(name);
    }
  }

  // The first name of the module's definitions that is unresolved; null for none.
  const std::string* wanted_from(const objfile::Module& module) const {
    for (const objfile::Definition& definition : module.definitions) {
      if (names_.contains(definition.name)) return &definition.name;
    }
    return nullptr;
  }

 private:
  std::set<std::string> defined_;
  std::set<std::string> names_;
};

}  // namespace

void pull_library_modules(std::vector<InputModule>& modules,
                          std::vector<InputModule>& library_modules) {
  Unresolved unresolved;
  for (const InputModule& input : modules) unresolved.add(input.module);
  std::vector<bool> pulled(library_modules.size(), false);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t m = 0; m < library_modules.size(); ++m) {
      if (pulled[m]) continue;
      InputModule& candidate = library_modules[m];
      const std::string* name = unresolved.wanted_from(candidate.module);
      if (name == nullptr) continue;
      candidate.pulled_by = *name;
      unresolved.add(candidate.module);
      pulled[m] = true;
      more = true;
      modules.push_back(std::move(candidate));
    }
  }
}

}  // namespace kora::link
