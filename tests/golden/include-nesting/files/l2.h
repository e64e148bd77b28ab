/*
 * Includes l3.h first, so deep is declared ahead of mid.
 */
#include "l3.h"
/* Back at this level after l3.h, two includes below m.c. */
int mid(int a);
