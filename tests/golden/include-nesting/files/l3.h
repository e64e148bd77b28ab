/* Declares deep at the end of the chain l1.h, l2.h, l3.h. */
int deep(int a);
