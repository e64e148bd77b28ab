/* Declares in_inner, reached from m.c through sub/defs.h. */
int in_inner(int a);
