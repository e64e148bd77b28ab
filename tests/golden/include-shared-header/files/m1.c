/*
 * Stores helper's result in shared, which helper also reads: 0 + 1 gives 1.
 */
#include "defs.h"
int main()
{
  shared = helper(1);
}
