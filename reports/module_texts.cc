/*
 * Lays the modules' framed names end to end in one string, with an offset to where each starts.
 */
#include "reports/module_texts.h"

#include "symbols/module_table.h"

namespace vorn {

ModuleTexts::ModuleTexts(const ModuleTable& modules, const char* head, const char* tail) {
  const std::vector<std::string>& names = modules.module_table;
  at.reserve(names.size() + 1);
  for (const std::string& name : names) {
    at.push_back(static_cast<uint32_t>(text.size()));
    text.append(head).append(name);
    if (name.size() < 12) text.append(12 - name.size(), ' ');
    text.append(tail);
  }
  at.push_back(static_cast<uint32_t>(text.size()));
  // Keeps a kPad-byte copy from the last module's start inside the string.
  text.append(kPad, ' ');
}

}  // namespace vorn
