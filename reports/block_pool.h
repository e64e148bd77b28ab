// The blocks the chunks of the report's sections are formatted in, taken
// by the threads that format and given back by the writer once it wrote
// them: no text is copied on its way to the report, and a block is filled
// again and again, from section to section, instead of memory the system
// must first map (fresh texts, grown and moved, cost kernel/sched's call
// tree a third of its time in page faults and copies).
#pragma once

#include <cstddef>
#include <mutex>

#include "platform/write_behind.h"

namespace vorn {

class BlockPool final : public BlockReturn {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 16;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  // A block of kBlockSize bytes; throws std::bad_alloc where none can be
  // had.
  char* take();
  // Allocates nothing, and cannot fail; null is ignored. Any thread.
  void give(char* block) override;
  // The blocks given back go back to the system.
  void release();
  // The mapped blocks stay to the end of the process, as the run leaves
  // its trees: unmapping them cost kernel/sched's report 2 ms at its end.
  void leave_to_exit() { leave_ = true; }

 private:
  // Blocks are cut from mappings of kSlabBytes, each faulted in apart from
  // the heap; past kSlabs of them, they come from the heap.
  static constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
  static constexpr std::size_t kSlabs = 64;

  bool in_slab(const char* block) const;

  // Each thread cuts its fresh blocks from a slab of its own lane: the
  // first touch of pages is serialized by a lock of each 2 MB of address
  // space, which threads cutting from one slab all wait for (kernel/sched's
  // tree, 7 threads: a tenth of their time spinning in the kernel).
  static constexpr std::size_t kLanes = 8;
  struct Lane {
    char* slab = nullptr;
    std::size_t used = 0;
  };
  static std::size_t lane_of_this_thread();

  std::mutex mutex_;
  char* free_ = nullptr;  // linked through the blocks' first bytes
  char* slab_[kSlabs] = {};
  std::size_t slabs_ = 0;
  Lane lanes_[kLanes];
  bool leave_ = false;
};

}  // namespace vorn
