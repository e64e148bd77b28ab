/* Declares from_p1; p2 has a pone.h as well, with from_p2_pone. */
int from_p1(int a);
