// Everything one run of the program owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/module_table.h"
#include "driver/options.h"
#include "platform/error_output.h"
#include "platform/output.h"
#include "scanner/applying_sink.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"
#include "scanner/word_cache.h"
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
  Output out;
  // Every message of the run goes here, after the report written so far.
  ErrorOutput err;
  // Set when a "Can't find" or "Can't open" message was written.
  bool missing_input = false;
  // Threads the run may use (scanning ahead, formatting sections); 0 lets
  // the program choose when the run starts.
  int threads = 0;
  AheadCounts ahead_counts;
  // The process ends with the run (main's): what the run leaves, its idle
  // threads included, goes with the process rather than be taken down one
  // by one.
  bool ends_process = false;

  // out_fd < 0 collects standard output in out.text() and standard error in
  // err.text() (for tests).
  // The report goes out in writes of a megabyte: a write costs the kernel
  // more than the bytes it copies.
  explicit RunContext(int out_fd = 1)
      : out(out_fd, out_fd < 0 ? Output::kDefaultCapacity : kReportBuffer), err(out_fd < 0 ? -1 : 2) {}

  static constexpr std::size_t kReportBuffer = std::size_t{1} << 20;
};

// The scanner's options, from the command line's.
inline ScanOptions scan_options(const Options& o) {
  return ScanOptions{o.opt_angle_includes, o.opt_quote_includes, o.opt_windows, o.long_options.modern};
}

}  // namespace vorn
