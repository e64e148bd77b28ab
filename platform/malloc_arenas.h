// How many arenas the allocator keeps for the threads of a run.
#pragma once

#include <cstddef>

namespace vorn {

// One arena a thread, for a run of that many threads: the workers, the
// global stage and the run allocate all the time, and threads that share
// an arena wait for its lock. Under an address space limit one arena for
// all, since each other reserves 64 MB of address space at once. Takes
// effect only before a second thread first allocates; MALLOC_ARENA_MAX,
// when set, holds.
void set_malloc_arenas(int threads);

// Blocks of this size or more are mapped on their own and unmapped when
// freed (set at start-up, unless MALLOC_MMAP_THRESHOLD_ says otherwise).
constexpr std::size_t kMappedApartBytes = std::size_t{1} << 20;

// Makes the calling thread's arena able to hold about bytes more without
// growing. An arena other than the first grows by just what is asked, each
// time by an mprotect of its heap, and an mprotect waits for the process's
// map lock behind every page fault and populate of the other threads: a
// thread that allocates steadily (the global stage, about a thousand times
// 64 KB on a whole tree) would wait there again and again. What is reserved
// stays writable once freed, and is not resident until used.
void reserve_arena(std::size_t bytes);

}  // namespace vorn
