/* Declares from_late for m.c, which includes this header last. */
int from_late(int a);
