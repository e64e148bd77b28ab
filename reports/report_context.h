// What the report sections read and write: the report stream, the store and
// tables the scan left, and the work file with the functions' detail
// records. The driver makes one for the run once the options are read.
#pragma once

#include <string>
#include <string_view>

#include "platform/output.h"
#include "reports/tree_state.h"
#include "scanner/scan_state.h"
#include "symbols/module_table.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"

namespace vorn {

class ChunkWorkers;

// The options the sections read, as the option reader left them.
struct ReportOptions {
  bool opt_no_origin = false;
  bool opt_windows = false;
  std::string format_string;  // after each function's cross-reference
};

struct ReportContext {
  Output& out;
  SymbolStore& symbols;
  const ModuleTable& modules;
  const ScanState& scan;  // the type table and the window procedures
  WorkFile& work_file;
  ReportOptions options;
  std::string_view date_string;
  int threads = 1;  // for the sections formatted in chunks
  TreeState tree;
  // The threads those sections share, where the driver keeps them for all
  // of them; null: each section starts its own.
  ChunkWorkers* chunk_workers = nullptr;
};

}  // namespace vorn
