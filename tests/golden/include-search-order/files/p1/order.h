/* Declares from_p1_order, which differs from the order.h prototypes in src and above. */
int from_p1_order(int a);
