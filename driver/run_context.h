// Everything one run of the program owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/module_table.h"
#include "driver/options.h"
#include "platform/error_output.h"
#include "platform/output.h"
#include "scanner/scan_state.h"
#include "symbols/symbol_store.h"
#include "symbols/work_file.h"
#include "scanner/word_cache.h"
#include "words/word_tree.h"

namespace vorn {

struct ScanRecord;
class HeaderHints;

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
  // Set on the contexts that scan files ahead: what the scan would do to the
  // symbol store, the work file and the report goes there instead.
  ScanRecord* recorder = nullptr;
  // On those contexts: the headers the run has read, so far as known, and
  // those other files scan ahead; the place of the file being scanned in
  // the run's order.
  HeaderHints* header_hints = nullptr;
  uint64_t ahead_order = 0;
  uint32_t ahead_pass = 0;  // the file's scans before this one
  // Threads the run may use (scanning ahead, formatting sections); 0 lets
  // the program choose when the run starts.
  int threads = 0;
  // How the files scanned ahead were taken: their record applied, the file
  // scanned again (its first state was not the one assumed), the rest of a
  // file scanned again after a header that changed the state.
  struct {
    int replayed = 0;
    int rescanned = 0;
    int resumed = 0;
    int headers = 0;  // headers whose scan ahead was applied
    int bodies = 0;   // function bodies applied from records made ahead
    int redone = 0;   // records applied that a worker made again from the state the file before left
    int fallbacks = 0;  // workers that gave up for want of memory, leaving their files to the run
  } ahead_counts;

  // out_fd < 0 collects standard output in out.text() and standard error in
  // err.text() (for tests, and on the workers, whose scans write nothing).
  // The report goes out in writes of a megabyte: a write costs the kernel
  // more than the bytes it copies.
  explicit RunContext(int out_fd = 1)
      : out(out_fd, out_fd < 0 ? Output::kDefaultCapacity : kReportBuffer), err(out_fd < 0 ? -1 : 2) {}

  static constexpr std::size_t kReportBuffer = std::size_t{1} << 20;
};

}  // namespace vorn
