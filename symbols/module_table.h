// The module table: one name per file read, index 0 for none.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "symbols/file_listing.h"
#include "symbols/name_index.h"

namespace vorn {

struct ModuleName {
  Name name;
};

struct ModuleTable {
  std::vector<std::string> module_table;
  int cur_module = 0;
  // The file name the directory search returned last; none before the first.
  std::optional<std::string> cur_module_name;
  // The names in the table, for the test whether a header was read already.
  NameTable<ModuleName> known;
  // The summary's lines with the path each file was read from, for the site.
  FileListing listing;
  // --modern: the paths of the files read (made plain), for that same test.
  std::unordered_set<std::string> paths_read;
};

// Appends an entry and returns its index.
int add_module(ModuleTable& modules, std::string name);

bool has_module(const ModuleTable& modules, std::string_view name);

}  // namespace vorn
