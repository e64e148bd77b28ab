#include "platform/worker_thread.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace vorn {

void* WorkerThread::enter(void* self) {
  static_cast<WorkerThread*>(self)->body_();
  return nullptr;
}

bool WorkerThread::start(std::function<void()> body) {
  if (running_) return false;
  try {
    body_ = std::move(body);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The stack is ours, not the thread library's, so that it goes back to
  // the system at the join: the library would keep it for another thread,
  // and under an address space limit the run may need the room itself.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t size = kStackSize + page;
  void* stack = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    body_ = nullptr;
    return false;
  }
  // The lowest page stays unmapped in effect: an overflow faults there.
  ::mprotect(stack, page, PROT_NONE);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstack(&attr, static_cast<char*>(stack) + page, kStackSize) == 0)
      running_ = pthread_create(&thread_, &attr, enter, this) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!running_) {
    ::munmap(stack, size);
    body_ = nullptr;
    return false;
  }
  stack_ = stack;
  stack_size_ = size;
  return true;
}

void WorkerThread::join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
  ::munmap(stack_, stack_size_);
  stack_ = nullptr;
  body_ = nullptr;
}

}  // namespace vorn
