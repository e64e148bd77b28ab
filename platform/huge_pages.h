// Memory for the large tables the run reads at random (the slots of a big
// name table): mapped on its own and marked for huge pages where the system
// gives them on request, so that a lookup in a table of many megabytes
// seldom waits for a walk of the page tables as well as for the memory.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

// Blocks of at least this size are mapped apart; smaller ones come from the
// heap, where a huge page would mostly hold other things.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// bytes (at least kHugePageBytes) of zeroed memory, aligned to a huge page
// where the address space has room for the alignment, or null when the
// system gives none.
void* map_table_memory(std::size_t bytes);
void unmap_table_memory(void* p, std::size_t bytes);

// An allocator for such tables: large blocks are mapped, small ones are not.
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kHugePageBytes) {
      if (void* p = map_table_memory(bytes)) return static_cast<T*>(p);
      throw std::bad_alloc();
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kHugePageBytes)
      unmap_table_memory(p, bytes);
    else
      std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const TableAllocator<U>&) const {
    return true;
  }
};

// Room for the records of a big table, in such mapped blocks, given back all
// together when this goes.
class TableBlocks {
 public:
  TableBlocks() = default;
  TableBlocks(const TableBlocks&) = delete;
  TableBlocks& operator=(const TableBlocks&) = delete;
  ~TableBlocks();

  // bytes (at most kHugePageBytes, a multiple of 64) of zeroed memory, or
  // null when the system gives no block.
  void* take(std::size_t bytes);

 private:
  std::vector<void*> blocks_;
  std::size_t used_ = kHugePageBytes;  // of the newest block
};

}  // namespace vorn
