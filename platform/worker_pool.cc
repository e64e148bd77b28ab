/*
 * Holds each helper thread through a pointer, as a running thread keeps the address of its
 * WorkerThread, which must not move when the vector grows.
 */
#include "platform/worker_pool.h"

#include <new>

namespace vorn {

bool WorkerPool::reserve(std::size_t threads) {
  try {
    threads_.reserve(threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WorkerPool::add(std::function<void()> body) {
  try {
    threads_.push_back(std::make_unique<WorkerThread>());
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (threads_.back()->start(std::move(body))) return true;
  // The entry goes, so size() counts only started threads.
  threads_.pop_back();
  return false;
}

void WorkerPool::join() {
  for (auto& t : threads_) t->join();
  threads_.clear();
}

}  // namespace vorn
