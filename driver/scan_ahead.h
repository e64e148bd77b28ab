// Files scanned ahead on worker threads, once no file's scan can change how
// another one scans (the type table is full). The run takes them in order and
// applies each record itself, or scans the file again where the record's
// assumptions do not hold.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "driver/ahead_job.h"
#include "driver/ahead_window.h"
#include "driver/part_crew.h"
#include "driver/source_feed.h"
#include "platform/memory_relief.h"
#include "platform/worker_pool.h"
#include "scanner/header_hints.h"

namespace vorn {

struct RunContext;
struct ModuleTable;

// Composes the workers (a pool of threads, each with its own scan state),
// the window of files in flight with its budget, and the header hints the
// workers are given.
class ScanAhead {
 public:
  // The workers copy what the scanner reads of ctx: options, words, types.
  // Up to workers of them: as many as the system gives threads for, maybe
  // none (workers() says). for_stage: a global stage may apply the
  // records' part of the global tree.
  ScanAhead(const RunContext& ctx, int workers, bool for_stage);
  ~ScanAhead();
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;

  int workers() const { return pool_.size(); }
  bool full() const { return window_.full(); }
  bool wants_batch() const { return window_.wants_batch(); }
  bool empty() const { return window_.empty(); }
  void push(const SourceItem& item);
  // Wakes the workers for the jobs pushed.
  void release();
  // Tells the workers the module names the run added since the last call.
  void note_modules(const ModuleTable& modules);
  // The oldest job, once its worker is through with it (at once when the
  // workers have stopped: the run then reads and scans what is left).
  // Meanwhile the run scans ahead the next job no worker took, as a worker
  // would, rather than wait idle; but for a file too large for the budget,
  // which it leaves to the workers.
  AheadJob& front();
  // The oldest job is through, but for what the global stage has yet to
  // apply of it: kept until the stage's count of pieces applied, done now,
  // reaches keep_until (AheadWindow::pop).
  void pop(uint32_t keep_until, uint32_t done);
  // The stage is through with everything.
  void retire_all() { window_.retire_all(stopped_); }
  // Whether the files in flight, and those kept for the stage, hold more
  // than the budget.
  bool over_budget();
  // See AheadWindow::oldest_kept.
  bool oldest_kept(uint32_t& until) const { return window_.oldest_kept(until); }
  // Workers that gave up for want of memory: each leaves the jobs it takes
  // from then on to the run, which scans those files itself.
  int fallbacks() const { return fallbacks_.load(); }
  // Jobs the run took on itself while it waited.
  int taken_by_run() const { return taken_by_run_; }
  // The oldest job, whose file no worker read (too large to be held
  // ahead) and the run has read, scanned here into its record from the
  // state start: replaying it hands the global stage its part. False where
  // it could not be (no state for the run, no memory): the run scans the
  // file itself.
  bool scan_on_run(AheadJob& job, const DeclState& start);

  // A worker ran short of memory, or the run did and the workers stopped.
  bool short_of_memory() const { return window_.short_of_memory(); }
  // Stops the workers and gives back all they hold but the oldest job.
  void stop();

 private:
  // The memory relief on the run's thread: the workers stop.
  static bool relieve(void* self);

  // broken: the worker leaves every job it takes to the run.
  void work(AheadWorker& ctx, bool broken);
  // One job taken on ctx, and those it is to scan again: ctx is a worker's,
  // or the run's own (on_run) while it would wait.
  void take(AheadWorker& ctx, AheadJob* job, bool& broken, bool on_run);
  // The run's worker state for the jobs it takes: made on first use; null
  // when it could not be made.
  AheadWorker* run_worker();
  // Whether the run leaves a job it claimed while it waits to the workers
  // after all: a file too large for the budget, whose scan would keep the
  // run from the oldest job long after that is through.
  bool leave_to_workers(AheadWorker& w, AheadJob& job);

  // The workers' own states, one for each thread of the pool.
  std::vector<std::unique_ptr<AheadWorker>> contexts_;
  HeaderHints headers_;
  AheadWindow window_;
  std::condition_variable work_ready_;  // under the window's lock
  std::condition_variable job_done_;
  bool stopped_ = false;  // the workers are gone
  bool waiting_ = false;  // the run waits for the oldest job
  std::size_t idle_ = 0;  // workers waiting for a job
  std::atomic<int> fallbacks_{0};
  const RunContext& run_;
  const bool for_stage_;
  std::unique_ptr<AheadWorker> run_worker_;
  bool run_worker_tried_ = false;
  bool run_broken_ = false;
  int taken_by_run_ = 0;
  std::unique_ptr<MemoryRelief> relief_;
  PartCrew crew_;  // as many helpers as workers, for the parts of large files
  // Last, so that its threads end before what they use goes.
  WorkerPool pool_;
};

// Whether files can be scanned ahead from now on, by that many workers.
bool can_scan_ahead(const RunContext& ctx, int workers);

}  // namespace vorn
