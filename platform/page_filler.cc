#include "platform/page_filler.h"

#include <sys/mman.h>

#include <new>

namespace vorn {

namespace {

// One call of madvise holds the process's map lock (for reading) until its
// whole range is in: the other threads' mmap, munmap and mprotect (a big
// block allocated or freed, an arena grown) wait for it, and the faults
// behind them. A huge page at a time lets them in between.
constexpr std::size_t kFillStep = std::size_t{2} << 20;

// At most kFillStep at a time.
void make_resident(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Faults the pages in as a write would, without writing: the owner may
  // already use them.
  ::madvise(p, bytes, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace

bool PageFiller::start() {
  if (running_) return true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  running_ = thread_.start([this] { serve(); });
  return running_;
}

void PageFiller::stop() {
  if (!running_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  running_ = false;
}

void PageFiller::fill(void* p, std::size_t bytes, std::atomic<bool>* done) {
  if (running_) {
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(Request{p, bytes, done});
      wake_.notify_one();
      return;
    } catch (const std::bad_alloc&) {
    }
  }
  // No thread, or no room for the request: the owner faults the pages in
  // as it uses them.
  if (done != nullptr) done->store(true, std::memory_order_release);
}

void PageFiller::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (queue_.empty() && !stopping_) wake_.wait(lock);
    if (queue_.empty()) return;
    // A step of the request with the least left, oldest first among equals:
    // a table's next block, which its thread reaches soon, goes before the
    // rest of a big index, which the table does without for a while. A huge
    // page took 12 ms here on a virtual machine, and the block's thread
    // faulted it in itself behind an index of a few of them.
    std::size_t pick = 0;
    for (std::size_t i = 1; i < queue_.size(); ++i)
      if (queue_[i].bytes < queue_[pick].bytes) pick = i;
    Request& r = queue_[pick];
    void* const at = r.p;
    const std::size_t step = r.bytes < kFillStep ? r.bytes : kFillStep;
    r.p = static_cast<char*>(r.p) + step;
    r.bytes -= step;
    std::atomic<bool>* done = nullptr;
    if (r.bytes == 0) {
      done = r.done;
      queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    lock.unlock();
    make_resident(at, step);
    if (done != nullptr) done->store(true, std::memory_order_release);
    lock.lock();
  }
}

}  // namespace vorn
