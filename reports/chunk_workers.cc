/*
 * Runs one borrowed task at a time on threads kept between tasks. start() adds threads as needed
 * and posts the task with a count of runs wanted; each loop() turns one wanted run into a running
 * one and calls the task unlocked. wait() returns once both counts are zero, and must come before
 * the next start(), which overwrites task_ and wanted_.
 */
#include "reports/chunk_workers.h"

#include <algorithm>
#include <new>

namespace vorn {

ChunkWorkers::~ChunkWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  go_.notify_all();
  for (auto& t : threads_) t->join();
}

bool ChunkWorkers::stop_if_idle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (threads_.empty() || wanted_ != 0 || running_ != 0) return false;
    stopping_ = true;
  }
  blocks_.release();
  go_.notify_all();
  for (auto& t : threads_) t->join();
  threads_.clear();
  // stopping_ stays set, so a new thread would leave loop() at once; zero here keeps start() from
  // making one.
  most_ = 0;
  return true;
}

std::size_t ChunkWorkers::start(const std::function<void()>& task, std::size_t n) {
  // Only the run's thread starts tasks, and so threads: the new ones wait
  // for the task below.
  try {
    while (threads_.size() < std::min(n, most_)) {
      threads_.push_back(std::make_unique<WorkerThread>());
      if (!threads_.back()->start([this] { loop(); })) {
        threads_.pop_back();
        most_ = threads_.size();
      }
    }
  } catch (const std::bad_alloc&) {
    most_ = threads_.size();
  }
  std::size_t asked;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    asked = std::min(n, threads_.size());
    wanted_ = asked;
  }
  if (asked == threads_.size())
    go_.notify_all();
  else
    for (std::size_t i = 0; i < asked; ++i) go_.notify_one();
  return asked;
}

void ChunkWorkers::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return wanted_ == 0 && running_ == 0; });
  task_ = nullptr;
}

void ChunkWorkers::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    go_.wait(lock, [&] { return stopping_ || wanted_ > 0; });
    if (stopping_) return;
    // Both counts change under one lock, so wait() can't find them both zero between taking a run
    // and starting it.
    --wanted_;
    ++running_;
    const std::function<void()>* task = task_;
    lock.unlock();
    (*task)();
    lock.lock();
    if (--running_ == 0 && wanted_ == 0) done_.notify_all();
  }
}

}  // namespace vorn
