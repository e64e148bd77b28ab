#include "platform/mapped_memory.h"

#include <sys/mman.h>

namespace vorn {

void* map_memory(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_NOHUGEPAGE
  // Huge pages would only make the first touch of each one wait longer
  // (kernel/sched's tree on this kind of machine: twice the time).
  ::madvise(p, bytes, MADV_NOHUGEPAGE);
#endif
  return p;
}

void unmap_memory(void* p, std::size_t bytes) { ::munmap(p, bytes); }

void discard_memory(void* p, std::size_t bytes) { ::madvise(p, bytes, MADV_DONTNEED); }

}  // namespace vorn
