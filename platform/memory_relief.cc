#include "platform/memory_relief.h"

namespace vorn {

namespace {

// The latest relief made on this thread; other threads never see it, so
// none looks at a relief that its own thread may be ending.
thread_local MemoryRelief* latest = nullptr;

}  // namespace

MemoryRelief::MemoryRelief(bool (*relieve)(void*), void* arg) : relieve_(relieve), arg_(arg), outer_(latest) {
  latest = this;
  previous_ = std::set_new_handler(on_failure);
}

MemoryRelief::~MemoryRelief() {
  std::set_new_handler(previous_);
  latest = outer_;
}

void MemoryRelief::on_failure() {
  // A failure on another thread than the reliefs' is that thread's own to
  // handle (the relief may wait for that very thread).
  for (MemoryRelief* r = latest; r != nullptr; r = r->outer_) {
    if (r->held_) break;
    if (r->used_) continue;
    r->used_ = true;
    if (r->relieve_(r->arg_)) return;
  }
  throw std::bad_alloc();
}

}  // namespace vorn
