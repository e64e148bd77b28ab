/*
 * A ring of items passes from put() to one writing thread, which copies out up to kGather of them,
 * writes them with the mutex released, and gives their blocks back before it frees their slots.
 * start() must have succeeded before put() is called, as nothing else empties the ring. The mutex
 * also guards the error that wait() returns.
 */
#include "platform/write_behind.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_vectors.h"

namespace vorn {

WriteBehind::~WriteBehind() {
  if (!started_) return;
  wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  thread_.join();
}

bool WriteBehind::start() {
  started_ = thread_.start([this] { loop(); });
  return started_;
}

void WriteBehind::put(const char* data, std::size_t size, char* block, BlockReturn& owner) {
  bool wake;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty queue takes an item of any size, so one larger than kQueueBytes does not wait
    // forever.
    room_.wait(lock, [&] { return count_ == 0 || (count_ < kItems && bytes_ + size <= kQueueBytes); });
    items_[(head_ + count_) % kItems] = Item{data, size, block, &owner};
    wake = count_ == 0;
    ++count_;
    bytes_ += size;
  }
  // The writer waits only on an empty queue.
  if (wake) work_.notify_one();
}

int WriteBehind::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return count_ == 0; });
  return error_;
}

void WriteBehind::loop() {
  Item taken[kGather];
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || count_ > 0; });
    if (count_ == 0) return;
    // The items stay counted until written: the queue's room is what is
    // not being written either.
    const std::size_t n = count_ < kGather ? count_ : kGather;
    for (std::size_t i = 0; i < n; ++i) taken[i] = items_[(head_ + i) % kItems];
    // A failure in an earlier batch skips the write only: the blocks below still go back to their
    // owners.
    const bool dropping = error_ != 0;
    lock.unlock();
    if (!dropping) write_items(taken, n);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
      bytes += taken[i].size;
      taken[i].owner->give(taken[i].block);
    }
    lock.lock();
    // Wraps around the ring: with head_ at 250 and 10 items written, 260 % 256 gives 4.
    head_ = (head_ + n) % kItems;
    count_ -= n;
    bytes_ -= bytes;
    room_.notify_all();
  }
}

void WriteBehind::write_items(const Item* items, std::size_t n) {
  struct iovec vec[kGather];
  std::size_t parts = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (items[i].size > 0) vec[parts++] = iovec{const_cast<char*>(items[i].data), items[i].size};
  if (const int error = write_vectors(fd_, vec, parts)) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
  }
}

}  // namespace vorn
