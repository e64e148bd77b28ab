// Files scanned ahead on worker threads, once no file's scan can change how
// another one scans (the type table is full). The run takes them in order and
// applies each record itself, or scans the file again where the record's
// assumptions do not hold.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/ahead_job.h"
#include "driver/source_feed.h"
#include "platform/memory_relief.h"
#include "platform/worker_thread.h"
#include "scanner/scan_record.h"
#include "scanner/scan_state.h"
#include "scanner/scanner.h"
#include "scanner/word_cache.h"
#include "symbols/symbol_store.h"

namespace vorn {

struct RunContext;
struct ModuleTable;

// The bytes the workers may hold ahead of the run, however many they are:
// their own state (a fixed charge each) and the text and scan record of the
// files they read. A file is read ahead only while it fits, its record
// guessed from the files before until it is made; the oldest file, the one
// the run waits for, is read whatever is held. The run's own file comes on
// top, as it would with no worker.
constexpr std::size_t kAheadBudget = std::size_t{32} << 20;

class ScanAhead {
 public:
  // The workers copy what the scanner reads of ctx: options, words, types.
  // Up to workers of them: as many as the system gives threads for, maybe
  // none (workers() says).
  ScanAhead(const RunContext& ctx, int workers);
  ~ScanAhead();
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;

  int workers() const { return static_cast<int>(threads_.size()); }
  bool full() const { return jobs_.size() >= window_; }
  // Whether the window has room for a batch: jobs are added in batches, so
  // that idle workers are woken once per batch and not once per job.
  bool wants_batch() const { return jobs_.size() + batch_ <= window_; }
  bool empty() const { return jobs_.empty(); }
  void push(const SourceItem& item);
  // Wakes the workers for the jobs pushed.
  void release();
  // Tells the workers the module names the run added since the last call.
  void note_modules(const ModuleTable& modules);
  // The oldest job, once its worker is through with it (at once when the
  // workers have stopped: the run then reads and scans what is left).
  // Meanwhile the run scans ahead the next job no worker took, as a worker
  // would, rather than wait idle.
  AheadJob& front();
  void pop();
  // Workers that gave up for want of memory: each leaves the jobs it takes
  // from then on to the run, which scans those files itself.
  int fallbacks() const { return fallbacks_.load(); }
  // Jobs the run took on itself while it waited.
  int taken_by_run() const { return taken_by_run_; }

  // A worker ran short of memory, or the run did and the workers stopped.
  bool short_of_memory() const { return short_.load(std::memory_order_relaxed); }
  // Stops the workers and gives back all they hold but the oldest job.
  void stop();

 private:
  // Charges a job's file of size bytes (and the guess of its record) to the
  // budget, once it fits or the job is the oldest (at once if by_run: the
  // run takes a job only while the budget holds, one at a time); false when
  // the workers are to stop taking files.
  bool reserve(AheadJob& job, std::size_t size, bool by_run = false);
  // Counts what the job holds now in place of what was charged for it.
  void settle(AheadJob& job);
  // The job has had its turn at the budget: the next one's comes (lock held).
  void pass_turn(AheadJob& job);
  // Empties the jobs the run is through with (lock held on entry and on
  // return, not in between) and takes them off the budget.
  void recycle(std::unique_lock<std::mutex>& lock);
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

  std::size_t window_ = 0;
  std::size_t batch_ = 0;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::unique_ptr<AheadJob>> jobs_;  // oldest first
  // Jobs done with, kept for their buffers: a job made anew for every file
  // would be allocated on the run's thread, filled on a worker's and freed
  // on the run's again, and the threads would meet in the allocator. A job
  // the run is through with is emptied by the next worker to take a job or
  // to wait for room in the budget (used_), and waits in spare_ for the
  // next file.
  std::vector<std::unique_ptr<AheadJob>> used_;
  std::vector<std::unique_ptr<AheadJob>> spare_;
  std::size_t next_claim_ = 0;                  // index in jobs_ of the first job no worker took
  bool stopping_ = false;
  bool stopped_ = false;  // the workers are gone
  std::atomic<bool> short_{false};
  std::condition_variable room_;
  std::size_t held_ = 0;         // bytes the jobs hold, charged or counted
  uint64_t admit_next_ = 0;      // the job whose turn at the budget it is
  std::size_t text_seen_ = 0;    // bytes of the files scanned ahead so far
  std::size_t record_seen_ = 0;  // and of their records
  bool waiting_ = false;  // the run waits for the oldest job
  std::size_t idle_ = 0;  // workers waiting for a job
  HeaderHints headers_;
  std::size_t modules_noted_ = 0;
  uint64_t pushed_ = 0;
  std::atomic<int> fallbacks_{0};
  std::vector<std::unique_ptr<AheadWorker>> contexts_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
  const RunContext& run_;
  std::unique_ptr<AheadWorker> run_worker_;
  bool run_worker_tried_ = false;
  bool run_broken_ = false;
  int taken_by_run_ = 0;
  std::unique_ptr<MemoryRelief> relief_;
};

// Whether files can be scanned ahead from now on, by that many workers.
bool can_scan_ahead(const RunContext& ctx, int workers);

}  // namespace vorn
