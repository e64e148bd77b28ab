/* Declares after, which m.c reads once the l1.h chain is done. */
int after(int a);
