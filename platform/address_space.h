// Whether the process runs under a limit of its address space.
#pragma once

namespace vorn {

// A limit set (ulimit -v): allocations may fail there long before memory
// runs out, and the run keeps to fewer arenas and threads.
bool address_space_limited();

}  // namespace vorn
