// Threads that work beside the caller: as many as the system gives, up to
// the number asked for, maybe none.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/worker_thread.h"

namespace vorn {

class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool() { join(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Room for that many threads, so that adding them allocates nothing more;
  // false where there is none.
  bool reserve(std::size_t threads);
  // Runs body on one more thread; false, and nothing started, where no
  // thread can be had (no memory, a process or address space limit): the
  // caller goes on with the threads it has.
  bool add(std::function<void()> body);
  int size() const { return static_cast<int>(threads_.size()); }
  bool empty() const { return threads_.empty(); }
  // Waits for every thread to end (their bodies must return): none is left.
  void join();

 private:
  std::vector<std::unique_ptr<WorkerThread>> threads_;
};

}  // namespace vorn
