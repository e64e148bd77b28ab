// How many processors this process may run on.
#pragma once

namespace vorn {

// At least 1.
int available_cpus();

}  // namespace vorn
