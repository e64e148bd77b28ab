/*
 * Reads h.h first, so fh is defined ahead of fa.
 */
#include "h.h"
int fa(void)
{
}
