/* Declares from_e, a name that b.h and t.h do not use. */
int from_e(int a);
