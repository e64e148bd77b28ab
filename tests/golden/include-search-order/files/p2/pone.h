/* Declares from_p2_pone, which shows up if p2 supplies pone.h instead of p1. */
int from_p2_pone(int a);
