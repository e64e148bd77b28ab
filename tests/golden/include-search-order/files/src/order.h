/* Declares from_src, the order.h prototype that belongs to the src directory. */
int from_src(int a);
