#include "symbols/module_table.h"

#include <algorithm>

namespace vorn {

constexpr int kModuleGrowth = 20;

void grow_module_table(ModuleTable& modules) {
  modules.module_capacity += kModuleGrowth;
  // The storage itself grows by half again, not by the step: a step of
  // twenty moved the whole table every twenty files.
  std::vector<std::string>& t = modules.module_table;
  const auto wanted = static_cast<std::size_t>(modules.module_capacity);
  if (t.capacity() < wanted) t.reserve(std::max(wanted, t.capacity() + t.capacity() / 2));
}

int add_module(ModuleTable& modules, std::string name) {
  if (modules.module_count >= modules.module_capacity) grow_module_table(modules);
  if (modules.known.find(name) == nullptr) modules.known.insert(name);
  modules.module_table.push_back(std::move(name));
  return modules.module_count++;
}

bool has_module(const ModuleTable& modules, std::string_view name) { return modules.known.find(name) != nullptr; }

}  // namespace vorn
