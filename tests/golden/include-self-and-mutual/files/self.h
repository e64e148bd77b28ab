/*
 * Includes itself with no guard before declaring in_self, so the reader must stop the recursion.
 */
#include "self.h"
int in_self(int a);
