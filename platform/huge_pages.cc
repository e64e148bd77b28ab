#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

#include "platform/address_space.h"
#include "platform/page_filler.h"

namespace vorn {

namespace {

std::size_t rounded(std::size_t bytes) { return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1); }

// A table's blocks are mapped this many at a time: each mapping, with its
// trim and its hint, takes the process's map lock for writing, which waits
// behind the faults of every other thread (a whole tree maps a hundred
// blocks or so for the global tree, while the workers fault pages in all
// the time). Not under an address space limit, where the blocks not yet
// used would take room the run may need.
constexpr std::size_t kGroupBlocks = 8;

}  // namespace

void* map_table_memory(std::size_t bytes) {
  const std::size_t size = rounded(bytes);
  // One huge page more than asked, for the alignment; what lies outside the
  // aligned block goes back at once.
  void* raw = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    // No room for that huge page more (an address space limit near the
    // run's peak): the block unaligned holds the table just as well.
    raw = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    ::madvise(raw, size, MADV_HUGEPAGE);
#endif
    return raw;
  }
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const uintptr_t end = start + size + kHugePageBytes;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only a hint: without it the table is as it would be from the heap.
  ::madvise(p, size, MADV_HUGEPAGE);
#endif
  return p;
}

void unmap_table_memory(void* p, std::size_t bytes) { ::munmap(p, rounded(bytes)); }

void advise_huge_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const uintptr_t last = (start + bytes) & ~(kHugePageBytes - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

TableBlocks::~TableBlocks() { release(); }

void TableBlocks::release() {
  // The blocks of a group lie one after the other, in the order taken, and
  // its spares after them: one call for each run of them.
  char* run = nullptr;
  std::size_t run_bytes = 0;
  const auto unmap_run = [&] {
    if (run_bytes != 0) ::munmap(run, run_bytes);
  };
  for (void* b : blocks_) {
    char* p = static_cast<char*>(b);
    if (run_bytes != 0 && p == run + run_bytes) {
      run_bytes += kHugePageBytes;
      continue;
    }
    unmap_run();
    run = p;
    run_bytes = kHugePageBytes;
  }
  if (spare_count_ != 0 && run_bytes != 0 && spare_ == run + run_bytes) {
    run_bytes += spare_count_ * kHugePageBytes;
  } else if (spare_count_ != 0) {
    ::munmap(spare_, spare_count_ * kHugePageBytes);
  }
  unmap_run();
  spare_ = nullptr;
  spare_count_ = 0;
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = kHugePageBytes;
  ahead_ = false;
}

void* TableBlocks::new_block() {
  if (spare_count_ == 0) {
    if (address_space_limited()) return map_table_memory(kHugePageBytes);
    void* group = map_table_memory(kGroupBlocks * kHugePageBytes);
    if (group == nullptr) return map_table_memory(kHugePageBytes);
    spare_ = static_cast<char*>(group);
    spare_count_ = kGroupBlocks;
  }
  void* b = spare_;
  spare_ += kHugePageBytes;
  --spare_count_;
  return b;
}

void TableBlocks::fill_ahead() {
  // Without room for it, the next block is mapped when due.
  blocks_.reserve(blocks_.size() + 1);
  if (void* next = new_block()) {
    blocks_.push_back(next);
    ahead_ = true;
    filler_->fill(next, kHugePageBytes, nullptr);
  }
}

void* TableBlocks::take(std::size_t bytes) {
  if (used_ + bytes > kHugePageBytes) {
    if (ahead_) {
      ahead_ = false;
    } else {
      blocks_.reserve(blocks_.size() + 1);
      void* b = new_block();
      if (b == nullptr) return nullptr;
      blocks_.push_back(b);
    }
    used_ = 0;
    if (filler_ != nullptr) fill_ahead();
  } else if (filler_ != nullptr && !ahead_ && used_ >= kHugePageBytes / 2) {
    // The block being filled when the filler came, half full: the next
    // would otherwise be faulted in where it is first used, which took the
    // global stage 12 ms for one huge page on a virtual machine. A table
    // that stays small gets none.
    fill_ahead();
  }
  void* p = static_cast<char*>(blocks_[blocks_.size() - 1 - (ahead_ ? 1 : 0)]) + used_;
  used_ += bytes;
  return p;
}

}  // namespace vorn
