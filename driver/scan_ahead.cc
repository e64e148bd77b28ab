#include "driver/scan_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "driver/module_table.h"
#include "driver/run_context.h"
#include "platform/text_file.h"
#include "scanner/include_stack.h"
#include "scanner/line_scanner.h"

namespace vorn {

namespace {

// Larger files are left to the run: the jobs ahead hold their whole text.
constexpr off_t kAheadFileLimit = off_t{4} << 20;
// A worker's cached word answers are dropped beyond this many names.
constexpr std::size_t kWorkerCacheLimit = std::size_t{1} << 12;
constexpr std::size_t kJobsPerWorker = 12;
// Jobs are added this many at a time, or half the window if that is less.
constexpr std::size_t kBatch = 8;
// A spare job keeps buffers up to this size.
constexpr std::size_t kSpareBuffer = std::size_t{1} << 13;

template <class Buffer>
void trim(Buffer& b) {
  if (b.capacity() * sizeof b[0] > kSpareBuffer)
    Buffer().swap(b);
  else
    b.clear();
}

// Ready for another file, with what it holds in memory kept where small.
void reset_job(AheadJob& job) {
  job.read = job.opened = job.scanned = job.done = false;
  trim(job.text);
  ScanRecord& r = job.record;
  trim(r.events);
  trim(r.name_list);
  trim(r.names);
  trim(r.name_slots);
  r.includes.clear();
  trim(r.prepared.text);
  trim(r.prepared.holes);
  trim(r.prepared.records);
  r.start = DeclState{};
  r.end = DeclState{};
  job.passes = 0;
}

// The scan of a file read, from the state start.
void scan_text(RunContext& ctx, AheadJob& job, const DeclState& start) {
  ScanRecord& r = job.record;
  r.clear();
  // Headers are searched from the specification's directory first.
  ctx.search_paths[0] = job.item.dir;
  ctx.ahead_order = job.order;
  ctx.ahead_pass = job.passes++;
  r.start = start;
  ctx.scan.decl = start;
  ctx.recorder = &r;
  scan_file(ctx, std::string_view(job.text.data(), job.text.size()));
  ctx.recorder = nullptr;
  r.end = ctx.scan.decl;
  prepare_bodies(ctx, r);
  job.scanned = true;
  // Its table is kept: it fills up again with the next files.
  if (ctx.words.cache.size() > kWorkerCacheLimit) ctx.words.cache.clear(4 * kWorkerCacheLimit);
}

void scan_job(RunContext& ctx, AheadJob& job) {
  if (!job.item.resolved) SourceFeed::resolve(job.item, ctx.search_paths);
  if (!job.item.found) return;
  struct stat st;
  if (::stat(job.item.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kAheadFileLimit) return;
  job.read = true;
  job.opened = read_text_file(job.item.path, job.text);
  if (!job.opened) return;
  // Most files begin in the state the one before them left, and that is
  // mostly the state nothing has touched.
  scan_text(ctx, job, DeclState{});
}

// Whether a file scanned ahead (second) began in another state than the
// scan of the file before it (first) left.
bool starts_apart(const AheadJob& first, const AheadJob& second) {
  return first.scanned && second.scanned && !(first.record.end == second.record.start);
}

}  // namespace

bool can_scan_ahead(const RunContext& ctx) { return ctx.scan.type_count >= kTypeTableSize; }

ScanAhead::ScanAhead(const RunContext& ctx, int workers) {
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
    RunContext* c = nullptr;
    try {
      auto w = std::make_unique<RunContext>(-1);
      auto t = std::make_unique<WorkerThread>();
      w->options = ctx.options;
      w->search_paths = ctx.search_paths;
      w->header_hints = &headers_;
      w->scan.type_count = ctx.scan.type_count;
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
  window_ = kJobsPerWorker * threads_.size();
  batch_ = std::min(kBatch, window_ / 2);
}

ScanAhead::~ScanAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& t : threads_) t->join();
}

void ScanAhead::note_modules(const ModuleTable& modules) {
  if (modules_noted_ == modules.module_table.size()) return;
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

AheadJob& ScanAhead::front() {
  std::unique_lock<std::mutex> lock(mutex_);
  AheadJob& job = *jobs_.front();
  if (!job.done) {
    waiting_ = true;
    job_done_.wait(lock, [&] { return job.done; });
    waiting_ = false;
  }
  return job;
}

void ScanAhead::pop() {
  std::lock_guard<std::mutex> lock(mutex_);
  used_.push_back(std::move(jobs_.front()));
  jobs_.pop_front();
  --next_claim_;
}

void ScanAhead::work(RunContext& ctx, bool broken) {
  std::vector<std::unique_ptr<AheadJob>> emptied;
  for (;;) {
    AheadJob* job = nullptr;
    std::vector<std::unique_ptr<AheadJob>> used;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (auto& e : emptied) spare_.push_back(std::move(e));
      emptied.clear();
      ++idle_;
      work_ready_.wait(lock, [&] { return stopping_ || next_claim_ < jobs_.size(); });
      --idle_;
      if (stopping_) return;
      job = jobs_[next_claim_++].get();
      used.swap(used_);
      const bool more = idle_ > 0 && next_claim_ < jobs_.size();
      lock.unlock();
      if (more) work_ready_.notify_one();
    }
    // The memory of a file the run is through with goes back to the
    // allocator here, not on the run's thread.
    for (auto& u : used) reset_job(*u);
    emptied.swap(used);
    // A scan that runs out of memory here is left to the run, which reads
    // and scans the file itself and reports what goes wrong as it would.
    DeclState start;
    for (bool again = false;; again = true) {
      if (!broken) {
        try {
          if (again)
            scan_text(ctx, *job, start);
          else
            scan_job(ctx, *job);
        } catch (const std::bad_alloc&) {
          broken = true;
          ++fallbacks_;
          ctx.recorder = nullptr;
          job->read = job->opened = job->scanned = false;
          job->text = std::vector<char>();
          job->record = ScanRecord();
        }
      }
      // A file that began in another state than the one before it left is
      // scanned again from that state, here, while the run has not reached
      // it, sparing the run a scan of its own: this job, if the one before
      // is through, or else the one after, if that is through.
      AheadJob* redo = nullptr;
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t at = static_cast<std::size_t>(job->order - jobs_.front()->order);
        if (at > 0 && jobs_[at - 1]->done && starts_apart(*jobs_[at - 1], *job)) {
          redo = job;
          start = jobs_[at - 1]->record.end;
        } else {
          job->done = true;
          // The run waits for the oldest job only.
          wake = waiting_ && at == 0;
          // The run cannot have taken the next job: this one was not done.
          if (at + 1 < jobs_.size() && jobs_[at + 1]->done && starts_apart(*job, *jobs_[at + 1])) {
            redo = jobs_[at + 1].get();
            redo->done = false;
            start = job->record.end;
          }
        }
      }
      if (wake) job_done_.notify_one();
      if (redo == nullptr) break;
      job = redo;
    }
  }
}

}  // namespace vorn
