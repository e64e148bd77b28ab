#include "platform/malloc_arenas.h"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/address_space.h"

namespace vorn {

void set_malloc_arenas(int threads) {
#ifdef __GLIBC__
  if (std::getenv("MALLOC_ARENA_MAX") != nullptr) return;
  ::mallopt(M_ARENA_MAX, address_space_limited() || threads < 1 ? 1 : threads);
#else
  (void)threads;
#endif
}

void reserve_arena(std::size_t bytes) {
#ifdef __GLIBC__
  // Blocks under the mapping threshold (a megabyte, see main), which come
  // from the arena. Given back at once, oldest first, each joins the one
  // before it, and the last all of them and the arena's free top, whose
  // pages the arena then gives back to the system in one call.
  constexpr std::size_t kStep = std::size_t{960} << 10;
  constexpr std::size_t kMaxSteps = 64;
  void* blocks[kMaxSteps];
  std::size_t n = 0;
  for (; n < kMaxSteps && n * kStep < bytes; ++n) {
    blocks[n] = std::malloc(kStep);
    if (blocks[n] == nullptr) break;
    // Not to be taken for a block never used and left out.
    asm volatile("" : : "r"(blocks[n]) : "memory");
  }
  for (std::size_t i = 0; i < n; ++i) std::free(blocks[i]);
#else
  (void)bytes;
#endif
}

}  // namespace vorn
