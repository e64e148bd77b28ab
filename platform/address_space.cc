/*
 * Tests the soft limit; a failed query counts as no limit.
 */
#include "platform/address_space.h"

#include <sys/resource.h>

namespace vorn {

bool address_space_limited() {
  struct rlimit as;
  return ::getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY;
}

}  // namespace vorn
