/* Declares from_defs for m.c, which includes this header before the other two. */
int from_defs(int a);
