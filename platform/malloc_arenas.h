// How many arenas the allocator keeps for the threads of a run.
#pragma once

namespace vorn {

// One arena a thread, for a run of that many threads: the workers, the
// global stage and the run allocate all the time, and threads that share
// an arena wait for its lock. Under an address space limit one arena for
// all, since each other reserves 64 MB of address space at once. Takes
// effect only before a second thread first allocates; MALLOC_ARENA_MAX,
// when set, holds.
void set_malloc_arenas(int threads);

}  // namespace vorn
