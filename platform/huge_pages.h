// Memory for the large tables the run reads at random (the slots of a big
// name table): mapped on its own and marked for huge pages where the system
// gives them on request, so that a lookup in a table of many megabytes
// seldom waits for a walk of the page tables as well as for the memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vorn {

class PageFiller;

// Blocks of at least this size are mapped apart; smaller ones come from the
// heap, where a huge page would mostly hold other things.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// bytes (at least kHugePageBytes) of zeroed memory, aligned to a huge page
// where the address space has room for the alignment, or null when the
// system gives none.
void* map_table_memory(std::size_t bytes);
void unmap_table_memory(void* p, std::size_t bytes);

// Asks for huge pages over the whole huge pages inside [p, p + bytes), a
// block of the heap not yet touched: a big array the heap maps apart is
// then faulted in a huge page at a time, where it took one fault per page
// (the whole tree's sorted globals: 7 600 of them). Only a hint.
void advise_huge_pages(void* p, std::size_t bytes);

// An allocator for such tables: large blocks are mapped, small ones are not.
// Either comes zeroed, and a value made without arguments is those zero
// bytes (T's default must be all zeros): a big table's pages are first
// touched where it is filled, or made resident ahead (PageFiller).
template <class T>
struct TableAllocator {
  using value_type = T;
  TableAllocator() = default;
  template <class U>
  TableAllocator(const TableAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kHugePageBytes) {
      // As operator new does: the new handler (the run's reliefs) may give
      // memory back and let the mapping be tried again, or throw.
      for (;;) {
        if (void* p = map_table_memory(bytes)) return static_cast<T*>(p);
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
      }
    }
    T* p = std::allocator<T>().allocate(n);
    std::memset(static_cast<void*>(p), 0, bytes);
    return p;
  }
  template <class U>
  void construct(U*) {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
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

  // With a filler (null: none), each block has the next one mapped and
  // made resident while it is filled (from its middle on, the block being
  // filled when the filler came). The filler must outlive its use here, up
  // to the next call.
  void set_filler(PageFiller* filler) { filler_ = filler; }
  // Unmaps every block: nothing taken from them may be used after.
  void release();

 private:
  // A block of the group mapped last, or a single one where the group
  // cannot be had; null when the system gives none.
  void* new_block();
  // Maps the block ahead and has the filler make it resident; none where
  // the system gives no block.
  void fill_ahead();

  std::vector<void*> blocks_;          // the block taken from last, then the one ahead, if any
  std::size_t used_ = kHugePageBytes;  // of the block taken from
  bool ahead_ = false;                 // whether the newest block is the one ahead
  PageFiller* filler_ = nullptr;
  char* spare_ = nullptr;  // the blocks of the group not yet taken
  std::size_t spare_count_ = 0;
};

}  // namespace vorn
