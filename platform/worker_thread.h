// A helper thread with a small stack, and no exception where none can be had.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace vorn {

class WorkerThread {
 public:
  // Enough for a scan ahead with its nested headers: a helper thread takes
  // little of the address space, which a limit may keep tight.
  static constexpr std::size_t kStackSize = std::size_t{1} << 20;

  WorkerThread() = default;
  ~WorkerThread() { join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs body on a thread of its own; false, and nothing started, where the
  // system gives no thread (a process limit, an address space limit, no
  // memory): the caller goes on with the threads it has.
  bool start(std::function<void()> body);
  void join();

 private:
  static void* enter(void* self);

  std::function<void()> body_;
  pthread_t thread_{};
  bool running_ = false;
  void* stack_ = nullptr;
  std::size_t stack_size_ = 0;
};

}  // namespace vorn
