/*
 * Defines helper, which adds the shared global to its argument without changing the global.
 */
#include "defs.h"
int helper(int n)
{
  return shared + n;
}
