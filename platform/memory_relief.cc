#include "platform/memory_relief.h"

#include <atomic>

namespace vorn {

namespace {

// The relief in force; read by the handler on any thread.
std::atomic<MemoryRelief*> current{nullptr};

}  // namespace

MemoryRelief::MemoryRelief(bool (*relieve)(void*), void* arg)
    : relieve_(relieve), arg_(arg), owner_(pthread_self()), outer_(current.load()) {
  current.store(this);
  previous_ = std::set_new_handler(on_failure);
}

MemoryRelief::~MemoryRelief() {
  std::set_new_handler(previous_);
  current.store(outer_);
}

void MemoryRelief::on_failure() {
  // Only the owner's thread is relieved: another thread's failure is its
  // own to handle, and the relief may wait for that very thread.
  for (MemoryRelief* r = current.load(); r != nullptr; r = r->outer_) {
    if (!pthread_equal(r->owner_, pthread_self())) break;
    if (r->held_) break;
    if (r->used_) continue;
    r->used_ = true;
    if (r->relieve_(r->arg_)) return;
  }
  throw std::bad_alloc();
}

}  // namespace vorn
