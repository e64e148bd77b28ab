#include "driver/scan_ahead.h"

#include <malloc.h>

#include <new>

#include "driver/run_context.h"
#include "platform/malloc_arenas.h"
#include "platform/spinning_lock.h"
#include "scanner/ahead_policy.h"
#include "symbols/module_table.h"

namespace vorn {

namespace {

constexpr std::size_t kWorkerArenaReserve = std::size_t{16} << 20;

bool starts_apart(const AheadJob& first, const AheadJob& second) {
  return starts_apart(first.scanned, first.record.end, second.scanned, second.record.start);
}

}  // namespace

bool can_scan_ahead(const RunContext& ctx, int workers) { return scan_ahead_possible(ctx.scan.type_count(), workers); }

ScanAhead::ScanAhead(const RunContext& ctx, int workers, bool for_stage) : run_(ctx), for_stage_(for_stage) {
  // Each worker copies the words and types on its own thread, while the
  // run goes on: neither changes once the type table is full. A worker
  // that cannot be had (no memory for its context, no thread) is done
  // without, and so are the rest.
  try {
    contexts_.reserve(static_cast<std::size_t>(workers));
  } catch (const std::bad_alloc&) {
    workers = 0;
  }
  if (!pool_.reserve(static_cast<std::size_t>(workers))) workers = 0;
  for (int i = 0; i < workers; ++i) {
    AheadWorker* c = nullptr;
    try {
      auto w = std::make_unique<AheadWorker>();
      w->options = scan_options(ctx.options);
      w->search_paths = ctx.search_paths;
      w->header_hints = &headers_;
      w->for_stage = for_stage;
      w->crew = &crew_;
      c = w.get();
      contexts_.push_back(std::move(w));
    } catch (const std::bad_alloc&) {
      break;
    }
    bool started = pool_.add([this, c, &ctx] {
      bool copied = true;
      try {
        c->words.word_tree = ctx.words.word_tree;
        c->scan.type_table = ctx.scan.type_table;
      } catch (const std::bad_alloc&) {
        copied = false;
        window_.run_short();
        ++fallbacks_;
      }
      work(*c, !copied);
    });
    if (!started) {
      contexts_.pop_back();
      break;
    }
  }
  window_.open(static_cast<std::size_t>(pool_.size()));
  crew_.open(static_cast<std::size_t>(pool_.size()));
  if (!pool_.empty()) {
    try {
      relief_ = std::make_unique<MemoryRelief>(relieve, this);
      window_.set_relief(relief_.get());
    } catch (const std::bad_alloc&) {
    }
  }
}

ScanAhead::~ScanAhead() { stop(); }

void ScanAhead::stop() {
  if (stopped_) return;
  {
    std::lock_guard<std::mutex> lock(window_.mutex());
    window_.close();
  }
  work_ready_.notify_all();
  pool_.join();
  // No worker is left: what follows needs no lock.
  stopped_ = true;
  contexts_.clear();
  window_.clear_after_stop();
  relief_.reset();
}

bool ScanAhead::relieve(void* self) {
  auto* ahead = static_cast<ScanAhead*>(self);
  ahead->window_.run_short();
  ahead->stop();
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
  return true;
}

void ScanAhead::note_modules(const ModuleTable& modules) {
  if (!headers_.has_news(modules.module_table)) return;
  // The workers wait for this lock: no relief while it is held.
  ReliefHold hold(relief_.get());
  headers_.note_news(modules.module_table);
}

void ScanAhead::push(const SourceItem& item) { window_.push(item); }

void ScanAhead::release() {
  bool wake;
  {
    lock_spinning(window_.mutex());
    std::lock_guard<std::mutex> lock(window_.mutex(), std::adopt_lock);
    wake = idle_ > 0 && window_.unclaimed();
  }
  // One worker is woken here; it wakes the next, so that the run pays for
  // one wake per batch and not one per worker.
  if (wake) work_ready_.notify_one();
}

AheadWorker* ScanAhead::run_worker() {
  if (run_worker_tried_) return run_worker_.get();
  run_worker_tried_ = true;
  try {
    auto w = std::make_unique<AheadWorker>();
    w->options = scan_options(run_.options);
    w->search_paths = run_.search_paths;
    w->header_hints = &headers_;
    w->for_stage = for_stage_;
    w->crew = &crew_;
    w->words.word_tree = run_.words.word_tree;
    w->scan.type_table = run_.scan.type_table;
    run_worker_ = std::move(w);
  } catch (const std::bad_alloc&) {
  }
  return run_worker_.get();
}

bool ScanAhead::scan_on_run(AheadJob& job, const DeclState& start) {
  AheadWorker* w = run_broken_ ? nullptr : run_worker();
  if (w == nullptr) return false;
  // The relief would stop the workers and drop this very job.
  ReliefHold hold(relief_.get());
  try {
    scan_text(*w, job, start);
    return true;
  } catch (const std::bad_alloc&) {
    // As for a job the run took on while it waited: its state is not used
    // again.
    run_broken_ = true;
    job.scanned = false;
    job.record.clear();
    return false;
  }
}

AheadJob& ScanAhead::front() {
  // Taken at every file: the workers hold it briefly, often.
  lock_spinning(window_.mutex());
  std::unique_lock<std::mutex> lock(window_.mutex(), std::adopt_lock);
  AheadJob& job = window_.front();
  while (!job.done && !stopped_) {
    // A job left to the workers that none took before it became the oldest
    // is the run's again: the workers may all wait for room, which comes
    // only as the run goes on.
    const bool own = window_.take_back(&job);
    if (own || (!window_.closed() && !window_.short_of_memory() && !run_broken_ && window_.unclaimed_for_run() &&
                window_.within_budget())) {
      AheadJob* other = own ? &job : window_.claim_for_run();
      lock.unlock();
      AheadWorker* w = run_worker();
      if (w == nullptr) {
        // Left to the run, as by a worker that could not scan it.
        lock.lock();
        other->done = true;
        continue;
      }
      if (!own && leave_to_workers(*w, *other)) {
        lock.lock();
        continue;
      }
      ++taken_by_run_;
      take(*w, other, run_broken_, true);
      lock.lock();
      continue;
    }
    waiting_ = true;
    job_done_.wait(lock, [&] { return job.done; });
    waiting_ = false;
  }
  return job;
}

bool ScanAhead::leave_to_workers(AheadWorker& w, AheadJob& job) {
  // The relief would stop the workers and drop this very job.
  ReliefHold hold(relief_.get());
  std::size_t size = 0;
  try {
    if (!locate_job(w, job, size) || size <= kAheadBigFile) return false;
    {
      std::lock_guard<std::mutex> lock(window_.mutex());
      // The oldest job is the one the run waits for: it scans that itself.
      if (window_.closed() || window_.short_of_memory() || &window_.front() == &job) return false;
      window_.hand_back(&job);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  work_ready_.notify_one();
  return true;
}

void ScanAhead::pop(uint32_t keep_until, uint32_t done) { window_.pop(stopped_, keep_until, done); }

bool ScanAhead::over_budget() { return !stopped_ && !window_.within_budget(); }

void ScanAhead::work(AheadWorker& ctx, bool broken) {
  // A worker's records and buffers come to some 10 MB of its arena on a
  // whole tree, grown 250 KB at a time otherwise (see reserve_arena).
  reserve_arena(kWorkerArenaReserve);
  for (;;) {
    AheadJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(window_.mutex());
      ++idle_;
      work_ready_.wait(lock, [&] { return window_.closed() || window_.unclaimed(); });
      --idle_;
      if (window_.closed()) return;
      job = window_.claim();
      if (idle_ > 0 && window_.unclaimed()) work_ready_.notify_one();
      window_.recycle(lock, &ctx.room);
    }
    take(ctx, job, broken, false);
  }
}

void ScanAhead::take(AheadWorker& ctx, AheadJob* job, bool& broken, bool on_run) {
  // On the run's thread the relief would stop the workers and drop the
  // very job being scanned: a failure there is taken as on a worker.
  ReliefHold hold(on_run ? relief_.get() : nullptr);
  // A scan that runs out of memory here is left to the run, which reads
  // and scans the file itself and reports what goes wrong as it would.
  DeclState start;
  for (bool again = false;; again = true) {
    if (!broken) {
      try {
        std::size_t size = 0;
        if (again)
          scan_text(ctx, *job, start);
        else if (locate_job(ctx, *job, size) && window_.reserve(*job, size, on_run, &ctx.room)) {
          window_.lend_text(*job, size);
          scan_job(ctx, *job);
        }
      } catch (const std::bad_alloc&) {
        // The run is told, and goes on alone once it has taken this file.
        broken = true;
        window_.run_short();
        ++fallbacks_;
        drop_job(*job);
      }
    }
    window_.settle(*job);
    // A file that began in another state than the one before it left is
    // scanned again from that state, here, while the run has not reached
    // it, sparing the run a scan of its own: this job, if the one before
    // is through, or else the one after, if that is through.
    AheadJob* redo = nullptr;
    bool wake = false;
    bool freed = false;
    {
      std::lock_guard<std::mutex> lock(window_.mutex());
      const std::size_t at = window_.place(*job);
      const bool short_of_memory = window_.short_of_memory();
      if (short_of_memory && at > 0 && job->held > 0) {
        // Memory ran short: what is not the run's next file goes.
        window_.drop(*job);
        freed = true;
      }
      if (short_of_memory) {
        job->done = true;
        wake = waiting_ && at == 0;
      } else {
        // The run cannot have taken the next job: this one was not done.
        AheadJob* prev = at > 0 ? &window_.at(at - 1) : nullptr;
        AheadJob* next = at + 1 < window_.size() ? &window_.at(at + 1) : nullptr;
        const bool before = prev != nullptr && prev->done;
        const bool after = next != nullptr && next->done;
        switch (scan_again(before, before && starts_apart(*prev, *job), after, after && starts_apart(*job, *next))) {
          case ScanAgain::this_file:
            redo = job;
            start = prev->record.end;
            break;
          case ScanAgain::next_file:
            job->done = true;
            wake = waiting_ && at == 0;
            redo = next;
            redo->done = false;
            start = job->record.end;
            break;
          case ScanAgain::none:
            job->done = true;
            // The run waits for the oldest job only.
            wake = waiting_ && at == 0;
            break;
        }
      }
    }
    if (wake) job_done_.notify_one();
    if (freed) window_.notify_room();
    if (redo == nullptr) break;
    job = redo;
  }
}

}  // namespace vorn
