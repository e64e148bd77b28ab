// Memory mapped apart from the heap, for blocks that threads fill side by
// side: a page fault in a mapping of its own waits for no other thread's
// growth of the heap.
#pragma once

#include <cstddef>

namespace vorn {

// bytes of zeroed memory, page-aligned, or null when the system gives none.
void* map_memory(std::size_t bytes);
void unmap_memory(void* p, std::size_t bytes);
// Gives the pages of [p, p + bytes) back to the system; they stay mapped,
// and read as zeros when touched again.
void discard_memory(void* p, std::size_t bytes);

}  // namespace vorn
