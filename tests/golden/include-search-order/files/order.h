/* Declares from_cwd_order, one of three prototypes told apart across files named order.h. */
int from_cwd_order(int a);
