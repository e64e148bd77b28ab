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

}  // namespace vorn
