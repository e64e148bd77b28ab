// The files in flight ahead of the run, oldest first, and the memory budget
// they are read within: which file a worker reads next, which may be read
// now, and the buffers of the files the run is through with, given back on
// a worker's thread and kept for the next files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "driver/ahead_job.h"
#include "driver/source_feed.h"
#include "platform/memory_relief.h"
#include "platform/text_buffer.h"

namespace vorn {

// The bytes the workers may hold ahead of the run, however many they are:
// their own state (a fixed charge each) and the text and scan record of the
// files they read. A file is read ahead only while it fits, its record
// guessed from the files before until it is made; the oldest file, the one
// the run waits for, is read whatever is held. The run's own file comes on
// top, as it would with no worker.
constexpr std::size_t kAheadBudget = std::size_t{32} << 20;
// A file larger than this would take the budget's room from many: it is
// read ahead beyond the budget. Few trees have them, and those are
// generated tables of definitions (a whole kernel tree has thirty, together
// a fifth of its text, one after the other in the list), which the run
// would otherwise scan itself while the stage waits.
constexpr std::size_t kAheadBigFile = std::size_t{4} << 20;
// Such files are read at once while their texts come to at most this: one
// of them alone takes a worker a quarter of a second, which the run would
// wait for each time, the other workers idle.
constexpr std::size_t kAheadBigBytes = std::size_t{96} << 20;
// Larger files are left to the run: the jobs ahead hold their whole text.
constexpr std::size_t kAheadFileLimit = std::size_t{32} << 20;
static_assert(kAheadBigBytes >= kAheadFileLimit, "a file read beside the budget fits beside it alone");

// One lock, mutex(), guards the window; those who wait on the window (the
// workers for a job, the run for the oldest) wait under it too. Only the
// run's thread adds and removes jobs, so it reads their number without it.
class AheadWindow {
 public:
  AheadWindow() = default;
  AheadWindow(const AheadWindow&) = delete;
  AheadWindow& operator=(const AheadWindow&) = delete;

  // Room for the jobs of that many workers, once they are started, and for
  // the run's own lead: none without a worker.
  void open(std::size_t workers);

  std::mutex& mutex() { return mutex_; }
  // The memory relief on the run's thread, held while the run holds the
  // lock (the relief would wait for it).
  void set_relief(MemoryRelief* relief) { relief_ = relief; }

  // The run's thread, no lock.
  bool full() const { return jobs_.size() >= window_; }
  // Whether there is room for a batch: jobs are added in batches, so that
  // idle workers are woken once per batch and not once per job.
  bool wants_batch() const { return jobs_.size() + batch_ <= window_; }
  bool empty() const { return jobs_.empty(); }
  // A job for item, made anew or one kept from before.
  void push(const SourceItem& item);
  // The oldest job is through. workers_gone: no worker is left to give
  // its buffers back. Its record may still be read by the thread that
  // applies the global tree's part: the job is kept until that stage's
  // count of pieces applied, done now, reaches keep_until.
  void pop(bool workers_gone, uint32_t keep_until = 0, uint32_t done = 0);
  // The stage is through with all: the jobs kept for it go.
  void retire_all(bool workers_gone);
  // The run's thread, no lock: whether a job is kept for the stage, and the
  // count of pieces applied that lets the oldest such go.
  bool oldest_kept(uint32_t& until) const {
    if (lagging_.empty()) return false;
    until = lagging_.front().until;
    return true;
  }

  // Lock held.
  AheadJob& front() { return *jobs_.front(); }
  // The job's place from the oldest, and the job at a place.
  std::size_t place(const AheadJob& job) const { return static_cast<std::size_t>(job.order - jobs_.front()->order); }
  std::size_t size() const { return jobs_.size(); }
  AheadJob& at(std::size_t place) { return *jobs_[place]; }
  // Whether a job is left that no worker took, and the oldest such (taken).
  bool unclaimed() const { return !handed_back_.empty() || next_claim_ < jobs_.size(); }
  AheadJob* claim() {
    if (handed_back_.empty()) return jobs_[next_claim_++].get();
    AheadJob* job = handed_back_.front();
    handed_back_.pop_front();
    return job;
  }
  // The run's claims: never a job handed back, which is the workers'.
  bool unclaimed_for_run() const { return next_claim_ < jobs_.size(); }
  AheadJob* claim_for_run() { return jobs_[next_claim_++].get(); }
  // A job the run claimed and leaves to the workers after all; they claim
  // such jobs first.
  void hand_back(AheadJob* job) { handed_back_.push_back(job); }
  // Takes back a job handed back that no worker took yet; false if none
  // is that job.
  bool take_back(AheadJob* job);
  // Whether the files in flight keep to the budget; no lock needed.
  bool within_budget() const { return held_.load(std::memory_order_relaxed) <= kAheadBudget; }
  // The workers stop: no more file is let in, and those waiting for room
  // are woken.
  void close();
  bool closed() const { return closed_; }
  // Takes the job's text and record off the budget and gives them back.
  void drop(AheadJob& job);
  // Empties the jobs the run is through with (lock held on entry and on
  // return, not in between) and takes them off the budget; their records'
  // large buffers go to room, the calling worker's, where given.
  void recycle(std::unique_lock<std::mutex>& lock, ScanRecord* room = nullptr);
  // Wakes those that wait for room.
  void notify_room() { room_.notify_all(); }

  // A worker ran short of memory, or the run did: no more file is let in.
  // Set with or without the lock.
  void run_short() { short_ = true; }
  bool short_of_memory() const { return short_.load(std::memory_order_relaxed); }

  // Takes the lock. Charges a job's file of size bytes (and the guess of
  // its record) to the budget, once it fits or the job is the oldest (at
  // once if by_run: the run takes a job only while the budget holds, one at
  // a time); false when no more file is let in.
  bool reserve(AheadJob& job, std::size_t size, bool by_run = false, ScanRecord* room = nullptr);
  // Takes the lock. Counts what the job holds now in place of what was
  // charged for it.
  void settle(AheadJob& job);
  // Takes the lock. A text buffer kept from an earlier large file, given
  // to the job about to read a file of size bytes where one fits it
  // closely: a large buffer is mapped on its own, and a fresh one is
  // faulted in a page at a time as the file is read into it, with the map
  // lock the other threads wait on.
  void lend_text(AheadJob& job, std::size_t size);

  // The workers are gone: all the jobs hold but the oldest is given back.
  void clear_after_stop();

 private:
  // The job has had its turn at the budget: the next one's comes (lock held).
  void pass_turn(AheadJob& job);
  // Lock held. The workers that wait for room are woken, where there are
  // any: the run would otherwise meet them all at the lock, each time.
  void wake_room() {
    if (room_waiters_ > 0) room_.notify_all();
  }
  void wait_for_room(std::unique_lock<std::mutex>& lock) {
    ++room_waiters_;
    room_.wait(lock);
    --room_waiters_;
  }
  // A job the run is through with (lock held): to the workers to empty, or
  // gone with its memory when there are none.
  void retire(std::unique_ptr<AheadJob> job, bool workers_gone);
  // A buffer the run is through with (lock held), for the next worker to
  // free; what it counted against the budget counts until then.
  void give_back(TextBuffer& text, std::size_t counted);
  // Keeps what it may of texts for lend_text (lock held); the rest stays
  // in texts.
  void keep_texts(std::vector<TextBuffer>& texts);
  // Frees every kept text (lock held, let go while they are freed).
  void drop_kept_texts(std::unique_lock<std::mutex>& lock);

  struct Lagging {
    uint32_t until;
    std::unique_ptr<AheadJob> job;
  };

  std::size_t window_ = 0;
  std::size_t batch_ = 0;
  std::mutex mutex_;
  std::condition_variable room_;
  std::size_t room_waiters_ = 0;  // workers waiting on room_
  std::deque<std::unique_ptr<AheadJob>> jobs_;  // oldest first
  // Jobs done with, kept for their buffers: a job made anew for every file
  // would be allocated on the run's thread, filled on a worker's and freed
  // on the run's again, and the threads would meet in the allocator. A job
  // the run is through with is emptied by the next worker to take a job or
  // to wait for room in the budget (used_), and waits in spare_ for the
  // next file.
  std::vector<std::unique_ptr<AheadJob>> used_;
  std::vector<std::unique_ptr<AheadJob>> spare_;
  std::vector<std::unique_ptr<AheadJob>> run_spares_;  // taken from spare_, the run's alone
  std::vector<TextBuffer> loose_;  // texts given back, to be freed
  std::size_t loose_bytes_ = 0;           // and what they count
  // Large texts kept for lend_text, counted in the budget, with the count of
  // pops when each was kept: one no file took for a while goes.
  struct Kept {
    TextBuffer text;
    uint64_t at;
  };
  std::vector<Kept> kept_texts_;
  std::size_t kept_bytes_ = 0;
  uint64_t pops_ = 0;
  std::deque<Lagging> lagging_;  // oldest first
  std::deque<AheadJob*> handed_back_;  // claimed by the run, left to the workers
  std::size_t next_claim_ = 0;  // index in jobs_ of the first job no worker took
  bool closed_ = false;
  std::atomic<bool> short_{false};
  // Bytes the jobs hold, charged or counted: written under the lock, read
  // without it by the run, which asks after every file.
  std::atomic<std::size_t> held_{0};
  std::size_t big_bytes_ = 0;    // the texts held beyond the budget, until popped
  uint64_t admit_next_ = 0;      // the job whose turn at the budget it is
  std::size_t text_seen_ = 0;    // bytes of the files scanned ahead so far
  std::size_t record_seen_ = 0;  // and of their records
  uint64_t pushed_ = 0;
  MemoryRelief* relief_ = nullptr;
};

}  // namespace vorn
