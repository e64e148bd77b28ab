// Everything one run of the program owns.
#pragma once

#include <string>
#include <vector>

#include "driver/module_table.h"
#include "driver/options.h"
#include "platform/output.h"
#include "reports/tree_state.h"
#include "scanner/scan_state.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"
#include "words/word_tree.h"

namespace vorn {

struct RunContext {
  Options options;
  // Search prefixes: [0] the directory of the specification being processed,
  // [1] the current directory (empty prefix), then the -p directories.
  std::vector<std::string> search_paths{std::string(), std::string()};
  ModuleTable modules;
  WorkFile work_file;
  std::string date_string;
  WordState words;
  ScanState scan;
  SymbolStore symbols;
  TreeState tree;
  Output out;
  // Set when a "Can't find" or "Can't open" message was written.
  bool missing_input = false;

  // out_fd < 0 collects standard output in out.text() (for tests).
  explicit RunContext(int out_fd = 1) : out(out_fd) {}
};

}  // namespace vorn
