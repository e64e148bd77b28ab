#include "platform/worker_thread.h"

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
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, kStackSize);
  running_ = pthread_create(&thread_, &attr, enter, this) == 0;
  pthread_attr_destroy(&attr);
  if (!running_) body_ = nullptr;
  return running_;
}

void WorkerThread::join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

}  // namespace vorn
