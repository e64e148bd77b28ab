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

void make_resident(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Faults the pages in as a write would, without writing: the owner may
  // already use them.
  char* at = static_cast<char*>(p);
  for (std::size_t done = 0; done < bytes; done += kFillStep)
    ::madvise(at + done, bytes - done < kFillStep ? bytes - done : kFillStep, MADV_POPULATE_WRITE);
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
    const Request r = queue_.front();
    queue_.erase(queue_.begin());
    lock.unlock();
    make_resident(r.p, r.bytes);
    if (r.done != nullptr) r.done->store(true, std::memory_order_release);
    lock.lock();
  }
}

}  // namespace vorn
