// Helpers that scan parts of a large file beside the worker that took it:
// the scanner state of each, kept from file to file, and their count, shared
// by every worker, so that the files scanned in parts at once take no more
// threads than the run has workers.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_thread.h"
#include "scanner/body_prep.h"
#include "scanner/scan_state.h"
#include "scanner/word_cache.h"

namespace vorn {

struct PartHelper {
  WordState words;
  ScanState scan;
  BodyPrep prep;
  WorkerThread thread;
};

class PartCrew {
 public:
  // At most that many helpers out at once.
  void open(std::size_t helpers);
  // Up to n helpers, fewer where the others are out, each with the words
  // and types of like (a worker's, which no scan changes once files are
  // scanned ahead); handed back with give.
  std::vector<std::unique_ptr<PartHelper>> take(std::size_t n, const WordState& words, const ScanState& like);
  // Their threads joined.
  void give(std::vector<std::unique_ptr<PartHelper>>& helpers);

 private:
  std::mutex mutex_;
  std::size_t free_ = 0;
  std::vector<std::unique_ptr<PartHelper>> spare_;
};

}  // namespace vorn
