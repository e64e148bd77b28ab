#include "driver/ahead_window.h"

#include <algorithm>
#include <new>

#include "platform/spinning_lock.h"

namespace vorn {

namespace {

constexpr std::size_t kJobsPerWorker = 12;
// With few workers the window is no smaller than this: the run's thread
// stops now and then for a few milliseconds (a header to scan itself, a
// huge page to fault in), in which one worker fills twenty-four jobs and
// then waits (kernel-core, two threads: it waited 32 to 98 ms a run).
constexpr std::size_t kLeastJobs = 64;
// Jobs are added this many at a time, or half the window if that is less.
constexpr std::size_t kBatch = 8;
// What a worker holds of its own, its files apart, as charged to the budget.
constexpr std::size_t kWorkerCharge = std::size_t{256} << 10;

// Texts from this size on are mapped apart by the allocator (see main):
// such buffers are kept for the next large files, this much of them at
// most, each until this many files later, and lent where no more than half
// again as large as the file.
constexpr std::size_t kKeptTextFrom = std::size_t{1} << 20;
constexpr std::size_t kKeptTextBytes = std::size_t{32} << 20;
constexpr uint64_t kKeptTextPops = 256;

bool worth_keeping(const TextBuffer& text) {
  return text.capacity() >= kKeptTextFrom && text.capacity() <= kAheadFileLimit;
}

}  // namespace

void AheadWindow::open(std::size_t workers) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The run scans ahead too while it would wait: its lead counts as a
  // worker's.
  window_ = workers == 0 ? 0 : std::max(kJobsPerWorker * (workers + 1), kLeastJobs);
  batch_ = std::min(kBatch, window_ / 2);
  // A worker's own state (its context, its stack, its caches) is part of
  // what the workers hold: it comes off the budget first.
  held_ = workers * kWorkerCharge;
}

void AheadWindow::push(const SourceItem& item) {
  // The spares are taken all at once, so that most pushes take the lock
  // once.
  if (run_spares_.empty()) {
    lock_spinning(mutex_);
    std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
    run_spares_.swap(spare_);
  }
  std::unique_ptr<AheadJob> job;
  if (!run_spares_.empty()) {
    job = std::move(run_spares_.back());
    run_spares_.pop_back();
  } else {
    job = std::make_unique<AheadJob>();
  }
  job->item = item;
  job->order = pushed_++;
  ReliefHold hold(relief_);
  lock_spinning(mutex_);
  std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
  jobs_.push_back(std::move(job));
}

void AheadWindow::pop(bool workers_gone, uint32_t keep_until, uint32_t done) {
  const auto reached = [&](uint32_t until) { return static_cast<int32_t>(done - until) >= 0; };
  bool wake;
  {
    ReliefHold hold(relief_);
    lock_spinning(mutex_);
    std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
    std::unique_ptr<AheadJob> job = std::move(jobs_.front());
    jobs_.pop_front();
    ++pops_;
    if (!workers_gone) --next_claim_;
    // Lagging jobs stay counted against the budget, with their records:
    // the stage's lead is bounded by it too.
    if (!reached(keep_until) || !lagging_.empty()) {
      const std::size_t bytes = std::min(bytes_of(job->text), job->held);
      job->held -= bytes;
      // The text of a job kept for the stage, which reads only its record,
      // goes now, freed by a worker rather than on the run's thread; it
      // counts until it is. A big file's leaves the room beside the budget
      // at once: the next is read while the stage goes through this one's
      // record, a tenth of a second for the largest.
      big_bytes_ -= job->big;
      job->big = 0;
      if (workers_gone) {
        held_ -= bytes;
        TextBuffer().swap(job->text);
      } else {
        give_back(job->text, bytes);
      }
      lagging_.push_back(Lagging{keep_until, std::move(job)});
    } else {
      retire(std::move(job), workers_gone);
    }
    while (!lagging_.empty() && reached(lagging_.front().until)) {
      retire(std::move(lagging_.front().job), workers_gone);
      lagging_.pop_front();
    }
    wake = room_waiters_ > 0;
  }
  // A new oldest job, and maybe one for a waiting worker to empty.
  if (wake) room_.notify_all();
}

void AheadWindow::retire_all(bool workers_gone) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Lagging& l : lagging_) retire(std::move(l.job), workers_gone);
    lagging_.clear();
  }
  room_.notify_all();
}

void AheadWindow::retire(std::unique_ptr<AheadJob> job, bool workers_gone) {
  // Its memory goes soon after: the next big file may be read.
  big_bytes_ -= job->big;
  job->big = 0;
  if (workers_gone) {
    held_ -= job->held;
    return;
  }
  // Still counted against the budget, until a worker has emptied it.
  used_.push_back(std::move(job));
}

bool AheadWindow::take_back(AheadJob* job) {
  for (auto it = handed_back_.begin(); it != handed_back_.end(); ++it) {
    if (*it != job) continue;
    handed_back_.erase(it);
    return true;
  }
  return false;
}

void AheadWindow::close() {
  closed_ = true;
  room_.notify_all();
}

void AheadWindow::drop(AheadJob& job) {
  held_ -= job.held;
  job.held = 0;
  big_bytes_ -= job.big;
  job.big = 0;
  drop_job(job);
}

void AheadWindow::clear_after_stop() {
  for (std::size_t i = 1; i < jobs_.size(); ++i) drop(*jobs_[i]);
  kept_texts_.clear();
  kept_bytes_ = 0;
  handed_back_.clear();
  used_.clear();
  spare_.clear();
  run_spares_.clear();
  loose_.clear();
  held_ -= loose_bytes_;
  loose_bytes_ = 0;
  relief_ = nullptr;
}

bool AheadWindow::reserve(AheadJob& job, std::size_t size, bool by_run, ScanRecord* room) {
  std::unique_lock<std::mutex> lock(mutex_);
  const double ratio = text_seen_ == 0 ? 1.0 : static_cast<double>(record_seen_) / static_cast<double>(text_seen_);
  const std::size_t guess = size + static_cast<std::size_t>(static_cast<double>(size) * ratio);
  const bool big = size > kAheadBigFile && size <= kAheadFileLimit;
  for (;;) {
    if (closed_ || short_) return false;
    if (by_run || jobs_.front().get() == &job) break;
    // A file too large for the budget waits only until those held beside
    // it leave it room. The others go in the run's order
    // while room is short: a later file that took the room first would only
    // leave the run waiting for this one. With room to spare, none waits
    // for the turn of the one before: that wait is most of what keeps the
    // workers from their files.
    // The large texts kept for lending count against the budget too, so
    // that what the run holds ahead stays within it however many workers
    // there are; they are the first to go where room is short.
    const std::size_t held = held_ + kept_bytes_;
    if (big ? big_bytes_ + size <= kAheadBigBytes
            : (job.order == admit_next_ && held + guess <= kAheadBudget) || held + guess <= kAheadBudget / 2)
      break;
    // The files the run is through with count until they are given back.
    if (!used_.empty() || !loose_.empty())
      recycle(lock, room);
    else if (!big && !kept_texts_.empty())
      drop_kept_texts(lock);
    else
      wait_for_room(lock);
  }
  if (big) {
    // Counted apart: the budget stays the others'.
    big_bytes_ += size;
    job.big = size;
  } else {
    held_ += guess;
    job.held += guess;
  }
  pass_turn(job);
  return true;
}

void AheadWindow::pass_turn(AheadJob& job) {
  if (job.passed) return;
  job.passed = true;
  const uint64_t first = jobs_.front()->order;
  if (admit_next_ < first) admit_next_ = first;
  while (admit_next_ - first < jobs_.size() && jobs_[static_cast<std::size_t>(admit_next_ - first)]->passed)
    ++admit_next_;
  wake_room();
}

void AheadWindow::settle(AheadJob& job) {
  const std::size_t now = bytes_of(job);
  std::lock_guard<std::mutex> lock(mutex_);
  // A file not read ahead takes no turn for the room.
  pass_turn(job);
  if (job.big) return;
  if (job.scanned && job.passes == 1) {
    text_seen_ += bytes_of(job.text);
    record_seen_ += now - bytes_of(job.text);
  }
  const bool less = now < job.held;
  if (now >= job.held)
    held_ += now - job.held;
  else
    held_ -= job.held - now;
  job.held = now;
  if (less) wake_room();
}

void AheadWindow::give_back(TextBuffer& text, std::size_t counted) {
  try {
    loose_.emplace_back().swap(text);
    loose_bytes_ += counted;
  } catch (const std::bad_alloc&) {
    TextBuffer().swap(text);
    held_ -= counted;
  }
}

void AheadWindow::lend_text(AheadJob& job, std::size_t size) {
  if (size < kKeptTextFrom) return;
  TextBuffer old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t best = kept_texts_.size();
    for (std::size_t i = 0; i < kept_texts_.size(); ++i) {
      const std::size_t cap = kept_texts_[i].text.capacity();
      if (cap >= size && cap <= size + size / 2 && (best == kept_texts_.size() || cap < kept_texts_[best].text.capacity()))
        best = i;
    }
    if (best == kept_texts_.size()) return;
    kept_bytes_ -= kept_texts_[best].text.capacity();
    old.swap(job.text);
    job.text.swap(kept_texts_[best].text);
    job.text.clear();
    kept_texts_.erase(kept_texts_.begin() + static_cast<std::ptrdiff_t>(best));
  }
}

void AheadWindow::keep_texts(std::vector<TextBuffer>& texts) {
  // Lock held. What finds no room stays in texts, to be freed.
  std::size_t left = 0;
  for (TextBuffer& t : texts) {
    if (!t.empty() || t.capacity() != 0) {
      const std::size_t cap = t.capacity();
      if (worth_keeping(t) && kept_bytes_ + cap <= kKeptTextBytes && held_ + kept_bytes_ + cap <= kAheadBudget) {
        try {
          kept_texts_.push_back(Kept{std::move(t), pops_});
          kept_bytes_ += cap;
          continue;
        } catch (const std::bad_alloc&) {
        }
      }
      texts[left++].swap(t);
    }
  }
  texts.resize(left);
}

void AheadWindow::drop_kept_texts(std::unique_lock<std::mutex>& lock) {
  std::vector<Kept> texts;
  texts.swap(kept_texts_);
  kept_bytes_ = 0;
  lock.unlock();
  texts.clear();
  lock.lock();
}

void AheadWindow::recycle(std::unique_lock<std::mutex>& lock, ScanRecord* room) {
  bool freed = false;
  // Kept texts no file took for a while go with the rest.
  std::vector<TextBuffer> old_texts;
  for (std::size_t i = 0; i < kept_texts_.size();) {
    if (pops_ - kept_texts_[i].at <= kKeptTextPops) {
      ++i;
      continue;
    }
    kept_bytes_ -= kept_texts_[i].text.capacity();
    try {
      old_texts.push_back(std::move(kept_texts_[i].text));
    } catch (const std::bad_alloc&) {
      TextBuffer().swap(kept_texts_[i].text);
    }
    kept_texts_.erase(kept_texts_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!old_texts.empty()) {
    lock.unlock();
    old_texts.clear();
    lock.lock();
  }
  if (!loose_.empty()) {
    std::vector<TextBuffer> texts;
    texts.swap(loose_);
    const std::size_t bytes = loose_bytes_;
    loose_bytes_ = 0;
    keep_texts(texts);
    lock.unlock();
    texts.clear();
    lock.lock();
    held_ -= bytes;
    freed = true;
  }
  while (!used_.empty()) {
    std::vector<std::unique_ptr<AheadJob>> mine;
    mine.swap(used_);
    std::vector<TextBuffer> texts;
    lock.unlock();
    // The memory of a file the run is through with goes back to the
    // allocator here, not on the run's thread; a large text may be kept.
    std::size_t bytes = 0;
    for (auto& u : mine) {
      bytes += u->held;
      if (worth_keeping(u->text)) {
        try {
          texts.emplace_back().swap(u->text);
        } catch (const std::bad_alloc&) {
        }
      }
      reset_job(*u, room);
    }
    lock.lock();
    keep_texts(texts);
    if (!texts.empty()) {
      lock.unlock();
      texts.clear();
      lock.lock();
    }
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
  if (freed) wake_room();
}

}  // namespace vorn
