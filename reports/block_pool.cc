#include "reports/block_pool.h"

#include <atomic>
#include <cstring>

#include "platform/mapped_memory.h"

namespace vorn {

BlockPool::~BlockPool() {
  if (leave_) {
    // Only what came from the heap goes.
    while (free_ != nullptr) {
      char* const b = free_;
      std::memcpy(&free_, b, sizeof free_);
      if (!in_slab(b)) delete[] b;
    }
    return;
  }
  release();
  for (std::size_t i = 0; i < slabs_; ++i) unmap_memory(slab_[i], kSlabBytes);
}

char* BlockPool::take() {
  {
    // Nothing in here allocates: a relief that the run's thread calls
    // from an allocation may give blocks back.
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_ != nullptr) {
      char* const b = free_;
      std::memcpy(&free_, b, sizeof free_);
      return b;
    }
    Lane& lane = lanes_[lane_of_this_thread()];
    if (lane.slab != nullptr && lane.used + kBlockSize <= kSlabBytes) {
      char* const b = lane.slab + lane.used;
      lane.used += kBlockSize;
      return b;
    }
    if (slabs_ < kSlabs) {
      if (void* s = map_memory(kSlabBytes)) {
        slab_[slabs_++] = static_cast<char*>(s);
        lane.slab = static_cast<char*>(s);
        lane.used = kBlockSize;
        return static_cast<char*>(s);
      }
    }
  }
  return new char[kBlockSize];
}

void BlockPool::give(char* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(block, &free_, sizeof free_);
  free_ = block;
}

void BlockPool::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (free_ != nullptr) {
    char* const b = free_;
    std::memcpy(&free_, b, sizeof free_);
    // A block of a slab stays mapped, and is not taken again.
    if (in_slab(b))
      discard_memory(b, kBlockSize);
    else
      delete[] b;
  }
}

std::size_t BlockPool::lane_of_this_thread() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t lane = next.fetch_add(1, std::memory_order_relaxed) % kLanes;
  return lane;
}

bool BlockPool::in_slab(const char* block) const {
  for (std::size_t i = 0; i < slabs_; ++i)
    if (block >= slab_[i] && block < slab_[i] + kSlabBytes) return true;
  return false;
}

}  // namespace vorn
