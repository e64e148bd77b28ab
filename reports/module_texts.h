// Every module's name set between a fixed head and tail, padded to twelve
// columns, made once for a section: a line then takes its module in one
// copy of kPad bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct ModuleTable;

struct ModuleTexts {
  static constexpr std::size_t kPad = 32;
  ModuleTexts(const ModuleTable& modules, const char* head, const char* tail);
  std::string text;          // module m's at at[m] up to at[m + 1], then kPad blanks
  std::vector<uint32_t> at;
};

}  // namespace vorn
