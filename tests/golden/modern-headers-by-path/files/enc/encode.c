/*
 * Combines both headers: shared(1) is 2, and enc_prefix makes it 3.
 */
#include "prefix.h"
#include "../common/shared.h"

int main(void)
{
  return enc_prefix(shared(1));
}
