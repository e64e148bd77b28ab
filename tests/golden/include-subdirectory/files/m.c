/*
 * Includes three headers named defs.h by different paths, then calls in_sub.
 */
#include "sub/defs.h"
#include "defs.h"
#include "other/defs.h"
int main()
{
  /* The prototype comes from sub/defs.h; the other two defs.h files lack it. */
  in_sub(1);
}
