/*
 * Appends module names to a list and keeps a hashed set of them for lookup.
 */
#include "symbols/module_table.h"

namespace vorn {

int add_module(ModuleTable& modules, std::string name) {
  // insert needs an absent name; a repeated one still gets a new index below.
  if (modules.known.find(name) == nullptr) modules.known.insert(name);
  modules.module_table.push_back(std::move(name));
  return static_cast<int>(modules.module_table.size() - 1);
}

bool has_module(const ModuleTable& modules, std::string_view name) { return modules.known.find(name) != nullptr; }

}  // namespace vorn
