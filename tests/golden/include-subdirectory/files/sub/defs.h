/*
 * Includes inner.h, which lies beside it, so in_inner precedes in_sub.
 */
#include "inner.h"
int in_sub(int a);
