#include "driver/scan_ahead.h"

#include <malloc.h>

#include <algorithm>
#include <new>

#include "driver/run_context.h"
#include "scanner/ahead_policy.h"
#include "symbols/module_table.h"

namespace vorn {

namespace {

constexpr std::size_t kJobsPerWorker = 12;
// Jobs are added this many at a time, or half the window if that is less.
constexpr std::size_t kBatch = 8;
// What a worker holds of its own, its files apart, as charged to the budget.
constexpr std::size_t kWorkerCharge = std::size_t{256} << 10;
bool starts_apart(const AheadJob& first, const AheadJob& second) {
  return starts_apart(first.scanned, first.record.end, second.scanned, second.record.start);
}

}  // namespace

bool can_scan_ahead(const RunContext& ctx, int workers) { return scan_ahead_possible(ctx.scan.type_count(), workers); }

ScanAhead::ScanAhead(const RunContext& ctx, int workers) : run_(ctx) {
  // Each worker copies the words and types on its own thread, while the
  // run goes on: neither changes once the type table is full. A worker
  // that cannot be had (no memory for its context, no thread) is done
  // without, and so are the rest.
  try {
    contexts_.reserve(static_cast<std::size_t>(workers));
    threads_.reserve(static_cast<std::size_t>(workers));
  } catch (const std::bad_alloc&) {
    workers = 0;
  }
  for (int i = 0; i < workers; ++i) {
    AheadWorker* c = nullptr;
    try {
      auto w = std::make_unique<AheadWorker>();
      auto t = std::make_unique<WorkerThread>();
      w->options = scan_options(ctx.options);
      w->search_paths = ctx.search_paths;
      w->header_hints = &headers_;
      c = w.get();
      contexts_.push_back(std::move(w));
      threads_.push_back(std::move(t));
    } catch (const std::bad_alloc&) {
      break;
    }
    bool started = threads_.back()->start([this, c, &ctx] {
      bool copied = true;
      try {
        c->words.word_tree = ctx.words.word_tree;
        c->scan.type_table = ctx.scan.type_table;
      } catch (const std::bad_alloc&) {
        copied = false;
        short_ = true;
        ++fallbacks_;
      }
      work(*c, !copied);
    });
    if (!started) {
      threads_.pop_back();
      contexts_.pop_back();
      break;
    }
  }
  // The run scans ahead too while it would wait: its lead counts as a
  // worker's.
  window_ = threads_.empty() ? 0 : kJobsPerWorker * (threads_.size() + 1);
  batch_ = std::min(kBatch, window_ / 2);
  // A worker's own state (its context, its stack, its caches) is part of
  // what the workers hold: it comes off the budget first.
  held_ = threads_.size() * kWorkerCharge;
  if (!threads_.empty()) {
    try {
      relief_ = std::make_unique<MemoryRelief>(relieve, this);
    } catch (const std::bad_alloc&) {
    }
  }
}

ScanAhead::~ScanAhead() { stop(); }

void ScanAhead::stop() {
  if (stopped_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  room_.notify_all();
  for (auto& t : threads_) t->join();
  // No worker is left: what follows needs no lock.
  stopped_ = true;
  threads_.clear();
  contexts_.clear();
  for (std::size_t i = 1; i < jobs_.size(); ++i) {
    held_ -= jobs_[i]->held;
    jobs_[i]->held = 0;
    drop_job(*jobs_[i]);
  }
  used_.clear();
  spare_.clear();
  relief_.reset();
}

bool ScanAhead::relieve(void* self) {
  auto* ahead = static_cast<ScanAhead*>(self);
  ahead->short_ = true;
  ahead->stop();
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
  return true;
}

bool ScanAhead::reserve(AheadJob& job, std::size_t size, bool by_run) {
  std::unique_lock<std::mutex> lock(mutex_);
  const double ratio = text_seen_ == 0 ? 1.0 : static_cast<double>(record_seen_) / static_cast<double>(text_seen_);
  const std::size_t guess = size + static_cast<std::size_t>(static_cast<double>(size) * ratio);
  for (;;) {
    if (stopping_ || short_) return false;
    // In the run's order: a later file that took the room first would only
    // leave the run waiting for this one.
    if (by_run || jobs_.front().get() == &job || (job.order == admit_next_ && held_ + guess <= kAheadBudget)) break;
    // The files the run is through with count until they are given back.
    if (!used_.empty())
      recycle(lock);
    else
      room_.wait(lock);
  }
  held_ += guess;
  job.held += guess;
  pass_turn(job);
  return true;
}

void ScanAhead::pass_turn(AheadJob& job) {
  if (job.passed) return;
  job.passed = true;
  const uint64_t first = jobs_.front()->order;
  if (admit_next_ < first) admit_next_ = first;
  while (admit_next_ - first < jobs_.size() && jobs_[static_cast<std::size_t>(admit_next_ - first)]->passed)
    ++admit_next_;
  room_.notify_all();
}

void ScanAhead::settle(AheadJob& job) {
  const std::size_t now = bytes_of(job);
  std::lock_guard<std::mutex> lock(mutex_);
  // A file not read ahead takes no turn for the room.
  pass_turn(job);
  if (job.scanned && job.passes == 1) {
    text_seen_ += bytes_of(job.text);
    record_seen_ += now - bytes_of(job.text);
  }
  const bool less = now < job.held;
  held_ = held_ - job.held + now;
  job.held = now;
  if (less) room_.notify_all();
}

void ScanAhead::note_modules(const ModuleTable& modules) {
  if (modules_noted_ == modules.module_table.size()) return;
  // The workers wait for this lock: no relief while it is held.
  ReliefHold hold(relief_.get());
  headers_.note(modules.module_table, modules_noted_);
  modules_noted_ = modules.module_table.size();
}

void ScanAhead::push(const SourceItem& item) {
  std::unique_ptr<AheadJob> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!job) job = std::make_unique<AheadJob>();
  job->item = item;
  job->order = pushed_++;
  ReliefHold hold(relief_.get());
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(job));
}

void ScanAhead::release() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = idle_ > 0 && next_claim_ < jobs_.size();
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
    w->words.word_tree = run_.words.word_tree;
    w->scan.type_table = run_.scan.type_table;
    run_worker_ = std::move(w);
  } catch (const std::bad_alloc&) {
  }
  return run_worker_.get();
}

AheadJob& ScanAhead::front() {
  std::unique_lock<std::mutex> lock(mutex_);
  AheadJob& job = *jobs_.front();
  while (!job.done && !stopped_) {
    if (!stopping_ && !short_ && !run_broken_ && next_claim_ < jobs_.size() && held_ <= kAheadBudget) {
      AheadJob* other = jobs_[next_claim_++].get();
      lock.unlock();
      AheadWorker* w = run_worker();
      if (w == nullptr) {
        // Left to the run, as by a worker that could not scan it.
        lock.lock();
        other->done = true;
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

void ScanAhead::pop() {
  {
    ReliefHold hold(relief_.get());
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) {
      held_ -= jobs_.front()->held;
      jobs_.pop_front();
      return;
    }
    // Still counted against the budget, until a worker has emptied it.
    used_.push_back(std::move(jobs_.front()));
    jobs_.pop_front();
    --next_claim_;
  }
  // A new oldest job, and one for a waiting worker to empty.
  room_.notify_all();
}

void ScanAhead::recycle(std::unique_lock<std::mutex>& lock) {
  bool freed = false;
  while (!used_.empty()) {
    std::vector<std::unique_ptr<AheadJob>> mine;
    mine.swap(used_);
    lock.unlock();
    // The memory of a file the run is through with goes back to the
    // allocator here, not on the run's thread.
    std::size_t bytes = 0;
    for (auto& u : mine) {
      bytes += u->held;
      reset_job(*u);
    }
    lock.lock();
    held_ -= bytes;
    freed = true;
    // A job that finds no room among the spares is given back.
    for (auto& u : mine) {
      try {
        spare_.push_back(std::move(u));
      } catch (const std::bad_alloc&) {
      }
    }
  }
  if (freed) room_.notify_all();
}

void ScanAhead::work(AheadWorker& ctx, bool broken) {
  for (;;) {
    AheadJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++idle_;
      work_ready_.wait(lock, [&] { return stopping_ || next_claim_ < jobs_.size(); });
      --idle_;
      if (stopping_) return;
      job = jobs_[next_claim_++].get();
      if (idle_ > 0 && next_claim_ < jobs_.size()) work_ready_.notify_one();
      recycle(lock);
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
        else if (locate_job(ctx, *job, size) && reserve(*job, size, on_run))
          scan_job(ctx, *job);
      } catch (const std::bad_alloc&) {
        // The run is told, and goes on alone once it has taken this file.
        broken = true;
        short_ = true;
        ++fallbacks_;
        drop_job(*job);
      }
    }
    settle(*job);
    // A file that began in another state than the one before it left is
    // scanned again from that state, here, while the run has not reached
    // it, sparing the run a scan of its own: this job, if the one before
    // is through, or else the one after, if that is through.
    AheadJob* redo = nullptr;
    bool wake = false;
    bool freed = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::size_t at = static_cast<std::size_t>(job->order - jobs_.front()->order);
      if (short_ && at > 0 && job->held > 0) {
        // Memory ran short: what is not the run's next file goes.
        held_ -= job->held;
        job->held = 0;
        drop_job(*job);
        freed = true;
      }
      if (short_) {
        job->done = true;
        wake = waiting_ && at == 0;
      } else {
        // The run cannot have taken the next job: this one was not done.
        const bool before = at > 0 && jobs_[at - 1]->done;
        const bool after = at + 1 < jobs_.size() && jobs_[at + 1]->done;
        switch (scan_again(before, before && starts_apart(*jobs_[at - 1], *job), after,
                           after && starts_apart(*job, *jobs_[at + 1]))) {
          case ScanAgain::this_file:
            redo = job;
            start = jobs_[at - 1]->record.end;
            break;
          case ScanAgain::next_file:
            job->done = true;
            wake = waiting_ && at == 0;
            redo = jobs_[at + 1].get();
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
    if (freed) room_.notify_all();
    if (redo == nullptr) break;
    job = redo;
  }
}

}  // namespace vorn
