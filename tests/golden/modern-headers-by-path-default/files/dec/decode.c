/*
 * Combines both headers: decode(3) doubles to 6, then subtracts 1, giving 5.
 */
#include "prefix.h"
#include "../common/shared.h"

int decode(int v)
{
  return dec_prefix(shared(v));
}
